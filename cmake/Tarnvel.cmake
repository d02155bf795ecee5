# tarnvel_exports(<target> <version-script>): export only what the script lists,
# the part an export-definition file plays for a module.
function(tarnvel_exports target script)
  set(path ${CMAKE_CURRENT_SOURCE_DIR}/${script})
  target_link_options(${target} PRIVATE "-Wl,--version-script=${path}")
  # Instrumented for fuzzing, a library leaves the sanitizers' symbols to the program.
  if(NOT TARNVEL_FUZZ)
    target_link_options(${target} PRIVATE "-Wl,--no-undefined")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${path})
endfunction()

# tarnvel_test(<name> SOURCES ... LIBS ... [QT]): a GoogleTest executable run by CTest.
# QT tests run under the offscreen platform and write screenshots to build/screenshots.
function(tarnvel_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(env "TARNVEL_BUILD_DIR=${CMAKE_BINARY_DIR}" "TARNVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
          "TARNVEL_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots")
  if(T_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "${T_LABELS}")
endfunction()
