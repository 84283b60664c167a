# kalvo_add_library(<name> <folder> [DEPENDS libs...])
# One static library per top-level folder; every .cpp of the folder belongs to it.
function(kalvo_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${name} STATIC ${sources})
  # Qt's moc step only reruns for the headers it saw last time; when a glob
  # brings a new file, its output stamp is removed so that it runs again.
  set(source_list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt")
  set(previous_sources "")
  if(EXISTS "${source_list_file}")
    file(READ "${source_list_file}" previous_sources)
  endif()
  if(NOT previous_sources STREQUAL "${sources}")
    file(WRITE "${source_list_file}" "${sources}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp")
  endif()
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_precompile_headers(${name} PRIVATE <QtCore/QtCore>)
endfunction()

# kalvo_add_tests(<folder-name> LIBS libs...)
# Every *_test.cpp in the current folder becomes one test program, so that a
# broken test file never hides the results of the others.
function(kalvo_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  file(GLOB support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp")
  # The precompiled header is built once per test folder: Qt's test module
  # defines the folder's build directory, and a header precompiled in another
  # folder would be refused.
  set(pch_target "${prefix}_pch")
  add_library(${pch_target} STATIC "${CMAKE_SOURCE_DIR}/tests/support/pch.cpp")
  target_link_libraries(${pch_target} PRIVATE ${ARG_LIBS} kalvo_testsupport)
  target_precompile_headers(${pch_target} PRIVATE <QtCore/QtCore> <gtest/gtest.h>)
  foreach(test_source IN LISTS tests)
    get_filename_component(test_name "${test_source}" NAME_WE)
    set(target "${prefix}_${test_name}")
    add_executable(${target} "${test_source}" ${support})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} kalvo_testsupport GTest::gtest)
    target_precompile_headers(${target} REUSE_FROM ${pch_target})
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()
