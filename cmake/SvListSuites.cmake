# Run at build time after a test program links: lists its test suites and writes the CTest file
# that adds one test per suite (the suite's tests in one process, --gtest_filter=<suite>.*).
#   cmake -D PROGRAM=<exe> -D NAME=<program name> -D OUT=<file> -D WORKDIR=<dir>
#         -D ENV=<VAR=value|VAR=value> -D TIMEOUT=<s> -P SvListSuites.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result TIMEOUT 60)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${_result}):\n${_listing}${_errors}")
endif()

string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites)
foreach(_line IN LISTS _lines)
  # A suite line starts in the first column and ends with a dot, maybe followed by a comment.
  if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    list(APPEND _suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES _suites)
string(REPLACE "|" ";" _environment "${ENV}")

set(_text "# Written by SvListSuites.cmake from ${NAME} --gtest_list_tests: one test per suite.\n")
foreach(_suite IN LISTS _suites)
  set(_test "${NAME}.${_suite}")
  string(APPEND _text
    "add_test([==[${_test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${_suite}.*]==])\n"
    "set_tests_properties([==[${_test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " TIMEOUT ${TIMEOUT} ENVIRONMENT [==[${_environment}]==])\n")
endforeach()
file(WRITE "${OUT}" "${_text}")
