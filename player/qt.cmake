# The media player the main window uses: Qt Multimedia on its GStreamer
# backend (at run time: GStreamer's base, good and libav plugins).
find_package(Qt6 REQUIRED COMPONENTS Core Multimedia)

add_library(trimbrook_player STATIC
  ${CMAKE_CURRENT_LIST_DIR}/QtMediaPlayer.cpp)
target_include_directories(trimbrook_player PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(trimbrook_player PUBLIC Qt6::Core Qt6::Multimedia)
