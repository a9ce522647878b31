# The main window and the program `trimbrook`.
find_package(Qt6 REQUIRED COMPONENTS Widgets Gui)

# The window's parts as a library, so the tests drive the very code the
# program runs.
add_library(trimbrook_mainwindow STATIC
  TimeEdit.cpp
  OutputName.cpp
  FileSizeText.cpp
  MainPictures.cpp
  ErrorHandler.cpp
  Application.cpp)
target_include_directories(trimbrook_mainwindow PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(trimbrook_mainwindow PUBLIC Qt6::Widgets Qt6::Gui)
