# GoogleTest for both builds, and one helper to declare a test program.
#
# lumbrack_test(NAME <name> SOURCES <files...> LIBS <libs...> [WINDOWS] [GUI])
#   Builds a GoogleTest program and registers it with CTest as one test. The program
#   writes its per-case results to ${CMAKE_BINARY_DIR}/test-results/<name>.xml, from
#   which scripts/test counts the cases. WINDOWS: only in the Windows build.
#   GUI: a window test (links as a GUI-capable console program; needs the display).

if(NOT LUMBRACK_TESTS)
  return()
endif()

if(CMAKE_CROSSCOMPILING OR WIN32)
  if(NOT TARGET gtest)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    if(EXISTS /usr/src/googletest/CMakeLists.txt)
      add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    else()
      find_package(GTest REQUIRED)
    endif()
  endif()
  set(LUMBRACK_GTEST_LIBS gtest gtest_main)
else()
  find_package(GTest REQUIRED)
  set(LUMBRACK_GTEST_LIBS GTest::gtest GTest::gtest_main)
endif()

set(LUMBRACK_RESULTS_DIR ${CMAKE_BINARY_DIR}/test-results)
file(MAKE_DIRECTORY ${LUMBRACK_RESULTS_DIR})

# The real sheets the tests read, inside the repository.
set(LUMBRACK_FIXTURES ${CMAKE_SOURCE_DIR}/tests/fixtures/real)

function(lumbrack_test)
  cmake_parse_arguments(T "WINDOWS;GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  if(T_WINDOWS AND NOT WIN32)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${LUMBRACK_GTEST_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    LUMBRACK_FIXTURES="${LUMBRACK_FIXTURES}"
    LUMBRACK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    LUMBRACK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(results ${LUMBRACK_RESULTS_DIR}/${T_NAME}.xml)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    # Under Wine a Unix path needs its drive, or GoogleTest takes it as relative.
    set(results Z:${results})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_output=xml:${results})
  if(T_GUI)
    set_tests_properties(${T_NAME} PROPERTIES LABELS gui)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300)
endfunction()
