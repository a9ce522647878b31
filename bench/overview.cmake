# The timeline overview's benchmark tools, run by bench/overview-bench.sh.
add_executable(trimbrook-bench-overview-levels overview_levels.cpp)
target_link_libraries(trimbrook-bench-overview-levels PRIVATE trimbrook_levels)

if(TRIMBROOK_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Gui Multimedia)
  add_executable(trimbrook-bench-overview-window overview_window.cpp)
  target_link_libraries(trimbrook-bench-overview-window PRIVATE trimbrook_mainwindow trimbrook_player)
endif()
