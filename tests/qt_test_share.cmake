# Runs one share of a Qt Test program's test functions, so that CTest can run a long
# program as several tests side by side: the functions the program lists (-functions),
# in their order, cut into SHARES runs of about as many functions each; this is run SHARE.
#   cmake -DPROGRAM=<program> [-DARGUMENTS=<first arguments>] -DSHARE=<k> -DSHARES=<n>
#         -P qt_test_share.cmake
execute_process(COMMAND ${PROGRAM} ${ARGUMENTS} -functions
                OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGUMENTS} -functions: ${result}")
endif()
string(REPLACE "\n" ";" lines "${listed}")
set(functions "")
foreach(line ${lines})
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
        list(APPEND functions ${CMAKE_MATCH_1})
    endif()
endforeach()
list(LENGTH functions count)
if(count EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGUMENTS} lists no test functions")
endif()

math(EXPR first "${count} * (${SHARE} - 1) / ${SHARES}")
math(EXPR end "${count} * ${SHARE} / ${SHARES}")
if(first EQUAL end)
    # Named no function, the program would run them all.
    message(STATUS "Share ${SHARE} of ${SHARES} of ${count} functions is empty")
    return()
endif()
math(EXPR length "${end} - ${first}")
list(SUBLIST functions ${first} ${length} share)
execute_process(COMMAND ${PROGRAM} ${ARGUMENTS} ${share} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGUMENTS} ${share}: ${result}")
endif()
