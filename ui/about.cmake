# The About window: product information, two links and a hidden picture that
# is stored as a JPEG and decoded with libjpeg.
find_package(Qt6 REQUIRED COMPONENTS Widgets Gui)
find_package(JPEG REQUIRED)

# The JPEG decoder stands alone so it can be built and tested without a window.
add_library(trimbrook_jpeg STATIC JpegDecoder.cpp)
target_include_directories(trimbrook_jpeg PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(trimbrook_jpeg PUBLIC Qt6::Gui PRIVATE JPEG::JPEG)

add_library(trimbrook_about STATIC
  uABOUT.cpp
  AppFonts.cpp
  ProgramRandom.cpp
  BevelPanel.cpp
  about.qrc)
target_include_directories(trimbrook_about PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/support)
target_link_libraries(trimbrook_about PUBLIC Qt6::Widgets Qt6::Gui trimbrook_jpeg JPEG::JPEG)
