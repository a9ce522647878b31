# The main window and the program `trimbrook`.
find_package(Qt6 REQUIRED COMPONENTS Widgets Gui)

# The window as a library, so the tests drive the very window the program shows.
add_library(trimbrook_mainwindow STATIC
  FormMain.cpp
  DroppedFile.cpp
  TimeEdit.cpp
  OutputName.cpp
  FileSizeText.cpp
  MainPictures.cpp
  Timeline.cpp
  OverviewWorker.cpp
  OverviewColumns.cpp
  WindowLevels.cpp
  ErrorHandler.cpp
  Application.cpp
  CommandLine.cpp)
# The window plays through the player interface alone; the program hands it
# the real player, the tests may hand it a fake.
target_include_directories(trimbrook_mainwindow PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/player)
target_link_libraries(trimbrook_mainwindow PUBLIC
  Qt6::Widgets Qt6::Gui
  trimbrook_engine trimbrook_levels trimbrook_timecode trimbrook_support trimbrook_about)
qt_add_resources(trimbrook_mainwindow "mainwindow"
  PREFIX "/main"
  BASE images
  FILES images/trimbrook-icon-32.png images/trimbrook-icon-256.png)

add_executable(trimbrook main.cpp)
target_link_libraries(trimbrook PRIVATE trimbrook_mainwindow trimbrook_editor trimbrook_player)
if(WIN32)
  set_target_properties(trimbrook PROPERTIES WIN32_EXECUTABLE ON)
endif()

install(TARGETS trimbrook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The launcher opens the file it is given (Exec=trimbrook %f) and offers
# itself for MP3 files; the AppStream metadata describes the program to
# software centres.
install(FILES trimbrook.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES example.varnholt.trimbrook.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 256)
  install(FILES images/trimbrook-icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME trimbrook.png)
endforeach()
