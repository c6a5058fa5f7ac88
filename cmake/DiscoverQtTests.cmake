# Writes one add_test per test function of a Korvane test executable.
#
# A Qt Test function that skipped exits 0 like a pass. Run alone, a function's totals
# count the implicit initTestCase and cleanupTestCase as 2 passes, so "2 passed, 0 failed,
# N skipped" means nothing of the function itself ran: CTest reports that as skipped. A
# data-driven function with some rows run and some skipped stays a pass.
set(skip_regex "Totals: 2 passed, 0 failed, [1-9][0-9]* skipped")
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${TEST_EXE} --classes OUTPUT_VARIABLE classes RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TEST_EXE} --classes failed")
endif()
string(REPLACE "\n" ";" classes "${classes}")
set(content "")
foreach(cls IN LISTS classes)
    if(cls STREQUAL "")
        continue()
    endif()
    execute_process(COMMAND ${TEST_EXE} ${cls} -functions OUTPUT_VARIABLE fns RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${TEST_EXE} ${cls} -functions failed")
    endif()
    string(REPLACE "\n" ";" fns "${fns}")
    foreach(fn IN LISTS fns)
        string(REGEX REPLACE "\\(\\)$" "" fn "${fn}")
        string(STRIP "${fn}" fn)
        if(fn STREQUAL "")
            continue()
        endif()
        string(APPEND content "add_test([=[${cls}.${fn}]=] [=[${TEST_EXE}]=] ${cls} ${fn})\n")
        string(APPEND content "set_tests_properties([=[${cls}.${fn}]=] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300 LABELS ${TEST_NAME} SKIP_REGULAR_EXPRESSION [=[${skip_regex}]=])\n")
    endforeach()
endforeach()
file(WRITE ${OUT} "${content}")
