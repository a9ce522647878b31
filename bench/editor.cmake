# The track editor's benchmark tool, run by bench/editor-bench.sh.
if(TRIMBROOK_GUI)
  add_executable(trimbrook-bench-editor editor_bench.cpp)
  target_link_libraries(trimbrook-bench-editor PRIVATE trimbrook_editor trimbrook_player)
endif()
