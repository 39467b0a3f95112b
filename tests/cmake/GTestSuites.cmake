# Run by the build after a test executable is linked: lists its tests and
# writes one ctest entry per test suite (a filter "Suite.*"), so that a suite
# runs in one process. A process per test case costs up to a second under the
# sanitizers with Qt; a process per suite keeps failures named by their suite
# while suites still run in parallel.
#
# Inputs (-D): EXE, the executable; OUT, the ctest file to write. The file
# also lists the entries in quilo_suites, for the includer to give them their
# properties.
execute_process(COMMAND "${EXE}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${listing}")
endif()

get_filename_component(executable_name "${EXE}" NAME)
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
    # Suites stand at the start of a line ("Suite." or "Prefix/Suite/0.  # TypeParam..."),
    # test cases are indented below them.
    if(line MATCHES "^([^ #][^ ]*)\\.")
        set(suite "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "^DISABLED_" "" shown "${suite}")
        if(shown STREQUAL suite)
            string(APPEND script
                "add_test([==[${executable_name}.${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
                "list(APPEND quilo_suites [==[${executable_name}.${suite}]==])\n")
        endif()
    endif()
endforeach()
file(WRITE "${OUT}" "${script}")
