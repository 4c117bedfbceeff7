# Every test of a build runs with a temporary folder of that build's own (TMPDIR=<build>/test-tmp):
# TempFolder.Prepare empties it before the tests, and TempFolder.LeftAsFound, which runs after all
# of them, fails naming whatever a test left in it, then removes that. Tests join with
# q7_discover_tests (in place of gtest_discover_tests) or q7_use_test_temp_folder.
#
# Run as a script (cmake -DFOLDER=... -DSTEP=prepare|check -P), it is those two tests.
if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB left RELATIVE ${FOLDER} ${FOLDER}/* ${FOLDER}/.*)
  file(REMOVE_RECURSE ${FOLDER})
  file(MAKE_DIRECTORY ${FOLDER})
  if(STEP STREQUAL "check" AND left)
    list(JOIN left "\n  " names)
    message(FATAL_ERROR "the tests left this in their temporary folder ${FOLDER}:\n  ${names}")
  endif()
  return()
endif()

include(GoogleTest)

set(Q7_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)

add_test(NAME TempFolder.Prepare COMMAND ${CMAKE_COMMAND} -DFOLDER=${Q7_TEST_TMPDIR} -DSTEP=prepare
                                         -P ${CMAKE_CURRENT_LIST_FILE})
add_test(NAME TempFolder.LeftAsFound COMMAND ${CMAKE_COMMAND} -DFOLDER=${Q7_TEST_TMPDIR} -DSTEP=check
                                             -P ${CMAKE_CURRENT_LIST_FILE})
set_tests_properties(TempFolder.Prepare PROPERTIES FIXTURES_SETUP q7_temp_folder)
set_tests_properties(TempFolder.LeftAsFound PROPERTIES FIXTURES_CLEANUP q7_temp_folder)

function(q7_use_test_temp_folder)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "TMPDIR=${Q7_TEST_TMPDIR}")
  set_property(TEST ${ARGN} APPEND PROPERTY FIXTURES_REQUIRED q7_temp_folder)
endfunction()

# gtest_discover_tests with the folder; PROPERTIES, when given, comes last.
function(q7_discover_tests target)
  set(args ${ARGN})
  if(NOT "PROPERTIES" IN_LIST args)
    list(APPEND args PROPERTIES)
  endif()
  gtest_discover_tests(${target} ${args} ENVIRONMENT "TMPDIR=${Q7_TEST_TMPDIR}" FIXTURES_REQUIRED q7_temp_folder)
endfunction()
