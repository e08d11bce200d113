# SPDX-License-Identifier: GPL-3.0-or-later
# rq517_module(NAME DEPS... [SIMULATOR SIMNAME FILES...]): a static library from every source
# file in the current folder. The simulator's FILES build into a library of their own, SIMNAME,
# on top of NAME: the tests, the benches and the virtual board's program link it (all of them
# through rq517_sim), the shipped programs never do.
function(rq517_module name)
  cmake_parse_arguments(PARSE_ARGV 1 _m "" "" "SIMULATOR")
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_simsrc)
  if(_m_SIMULATOR)
    list(POP_FRONT _m_SIMULATOR _simname)
    foreach(_f IN LISTS _m_SIMULATOR)
      if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_f})
        message(FATAL_ERROR "${_simname}: no ${_f} in ${CMAKE_CURRENT_SOURCE_DIR}")
      endif()
      list(APPEND _simsrc ${CMAKE_CURRENT_SOURCE_DIR}/${_f})
    endforeach()
    list(REMOVE_ITEM _src ${_simsrc})
  endif()
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${_m_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(_simsrc)
    add_library(${_simname} STATIC ${_simsrc})
    target_link_libraries(${_simname} PUBLIC ${name})
    target_compile_options(${_simname} PRIVATE -Wall -Wextra)
    set_property(GLOBAL APPEND PROPERTY RQ517_SIMULATORS ${_simname})
  endif()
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
    target_link_libraries(${_name} PRIVATE ${ARGN} rq517_sim Qt6::Test)
    add_test(NAME ${_name} COMMAND ${_name})
    set_tests_properties(${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;RQ517_BUILD_DIR=${PROJECT_BINARY_DIR}"
      LABELS ${_label}
      TIMEOUT 600)
  endforeach()
endfunction()
