# Runs one acceptance script; see CMakeLists.txt. Arguments: SHELL, SOURCE_DIR, NAME,
# WORK_DIR, TEST_PLUGIN.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# The script runs from a copy beside it, so that messages name it the same on every machine.
file(COPY ${SOURCE_DIR}/${NAME}.script DESTINATION ${WORK_DIR})
file(STRINGS ${SOURCE_DIR}/${NAME}.script _loads_test_plugin REGEX "loadPlugin \"\\./testPlugin\\.so\"")
if(_loads_test_plugin AND TEST_PLUGIN)
    file(COPY ${TEST_PLUGIN} DESTINATION ${WORK_DIR})
endif()

set(_expected_exit 0)
if(EXISTS ${SOURCE_DIR}/${NAME}.exit)
    file(STRINGS ${SOURCE_DIR}/${NAME}.exit _expected_exit LIMIT_COUNT 1)
endif()

execute_process(COMMAND ${SHELL} -echo ${NAME}.script
                WORKING_DIRECTORY ${WORK_DIR}
                OUTPUT_FILE ${WORK_DIR}/${NAME}.out
                ERROR_VARIABLE _errors
                RESULT_VARIABLE _exit)

set(_failed FALSE)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/${NAME}.expected
                        ${WORK_DIR}/${NAME}.out
                RESULT_VARIABLE _different)
if(_different)
    execute_process(COMMAND diff -u ${SOURCE_DIR}/${NAME}.expected ${WORK_DIR}/${NAME}.out
                    OUTPUT_VARIABLE _diff)
    message("Standard output differs from ${NAME}.expected:\n${_diff}")
    set(_failed TRUE)
endif()
if(NOT _exit STREQUAL _expected_exit)
    message("Exit status ${_exit}, expected ${_expected_exit}")
    set(_failed TRUE)
endif()
if(_failed)
    if(_errors)
        message("Standard error:\n${_errors}")
    endif()
    message(FATAL_ERROR "acceptance test ${NAME} failed")
endif()
