# SPDX-License-Identifier: GPL-3.0-or-later
# rq517_module(NAME DEPS...): a static library from every source file in the current folder.
function(rq517_module name)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# rq517_tests(LIBS...): one Qt Test executable per tst_*.cpp in the current folder.
# The folder's other .cpp files are helpers shared by its tests. Each test carries its folder's
# name as a label (ctest -L '^ui$' picks the window tests).
function(rq517_tests)
  get_filename_component(_label ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _helpers EXCLUDE REGEX "/tst_[^/]*$")
  foreach(_t IN LISTS _tests)
    get_filename_component(_name ${_t} NAME_WE)
    add_executable(${_name} ${_t} ${_helpers})
    target_include_directories(${_name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${_name} PRIVATE ${ARGN} Qt6::Test)
    add_test(NAME ${_name} COMMAND ${_name})
    set_tests_properties(${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;RQ517_BUILD_DIR=${PROJECT_BINARY_DIR}"
      LABELS ${_label}
      TIMEOUT 600)
  endforeach()
endfunction()
