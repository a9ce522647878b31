# Constants, folder helpers and the settings store: the parts of the support
# routines that need Qt (the time codes above stay standard C++).
find_package(Qt6 REQUIRED COMPONENTS Core Widgets)

add_library(trimbrook_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/uGlobal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssSysUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsStore.cpp)
target_include_directories(trimbrook_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(trimbrook_support PUBLIC Qt6::Core Qt6::Widgets)
