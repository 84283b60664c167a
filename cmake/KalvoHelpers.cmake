# The precompiled header of every target: the Qt and standard headers that
# most files include. All of <QtCore/QtCore> made a header of 270 MB that every
# compile had to map, which cost more than it saved.
set(KALVO_PCH_HEADERS
    <QCoreApplication> <QObject> <QString> <QStringList> <QList> <QHash> <QVariant> <QDateTime> <QDir> <QFile> <QFileInfo>
    <QRegularExpression> <algorithm> <functional> <memory> <optional> <vector>)

# kalvo_add_library(<name> [DEPENDS libs...])
# One static library per folder; every .cpp of the folder belongs to it. A
# folder without sources yet gives an interface library that passes its
# dependencies on, so that the layers above can already link it.
function(kalvo_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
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
  target_precompile_headers(${name} PRIVATE ${KALVO_PCH_HEADERS})
endfunction()

# kalvo_add_tests(<name> APPLICATION Core|Gui|Widgets LIBS libs... [SUPPORT files...])
# Every *_test.cpp of the folder goes into one test program <name>_tests, with
# the folder's support files and a main that creates the application object
# (Widgets: with the program's windows installed for the questions of the
# layers below). CTest runs each test in a process of its own, so one failing
# or crashing test never hides the results of the others.
function(kalvo_add_tests name)
  cmake_parse_arguments(ARG "" "APPLICATION" "LIBS;SUPPORT" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  set(target "${name}_tests")
  add_executable(${target} ${tests} ${ARG_SUPPORT} "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_compile_definitions(${target} PRIVATE KALVO_TEST_APPLICATION_${ARG_APPLICATION})
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} kalvo_testsupport)
  if(ARG_APPLICATION STREQUAL "Widgets")
    target_link_libraries(${target} PRIVATE kalvo_ui)
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_precompile_headers(${target} PRIVATE ${KALVO_PCH_HEADERS} <gtest/gtest.h>)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
