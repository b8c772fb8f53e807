# Tests of the ostrel command: each case under tests/tools/cases runs the
# tool on fixtures (tests/tools/data, examples/) and compares its standard
# output, standard error and exit status with expected files, once with LF
# and once with CR LF line ends (only with LF when a file CASE.lf-only says
# that the output counts bytes). The corpus test runs every command on the
# corpus of real messages (skipped when the corpus is absent).
if(TARGET ostrel-tool)
    set(_ostrel_tool_tests ${CMAKE_CURRENT_LIST_DIR})
    set(_ostrel_tool_work ${CMAKE_CURRENT_BINARY_DIR}/tools)
    file(GLOB _ostrel_tool_cases CONFIGURE_DEPENDS ${_ostrel_tool_tests}/cases/*.args)
    foreach(_case_file ${_ostrel_tool_cases})
        get_filename_component(_case ${_case_file} NAME_WE)
        set(_modes lf crlf)
        if(EXISTS ${_ostrel_tool_tests}/cases/${_case}.lf-only)
            set(_modes lf)
        endif()
        foreach(_mode ${_modes})
            add_test(NAME tools.${_case}.${_mode}
                     COMMAND bash ${_ostrel_tool_tests}/run-case.sh $<TARGET_FILE:ostrel-tool>
                             ${PROJECT_SOURCE_DIR} ${_case} ${_ostrel_tool_work} ${_mode})
        endforeach()
    endforeach()
    # Mailboxes the cases cannot hold: FIFOs, names in any encoding, inputs too
    # large to hold, standard input in bounded memory. Memory figures and
    # address-space limits mean nothing under the sanitizers, which reserve
    # terabytes and keep freed memory in quarantine.
    # One test tools.SCRIPT.CHECK for each check of tests/tools/SCRIPT.sh.
    function(_ostrel_tool_checks _script)
        foreach(_check ${ARGN})
            add_test(NAME tools.${_script}.${_check}
                     COMMAND bash ${_ostrel_tool_tests}/${_script}.sh $<TARGET_FILE:ostrel-tool> ${PROJECT_SOURCE_DIR}
                             ${_ostrel_tool_work}/${_script}-${_check} ${_check})
            set_tests_properties(tools.${_script}.${_check} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
        endforeach()
    endfunction()
    set(_mailbox_checks fifo process-substitution non-utf8-names too-large beyond-2gib)
    if(NOT OSTREL_SANITIZE)
        list(APPEND _mailbox_checks memory-limit stdin-memory)
    endif()
    _ostrel_tool_checks(mailbox ${_mailbox_checks})
    # What the tool writes: strict JSON, nothing on standard output when
    # memory runs out (not under the sanitizers, as above), names in any
    # encoding for --save and -o.
    set(_output_checks strict-json non-utf8-save non-utf8-output extract-terminal)
    if(NOT OSTREL_SANITIZE)
        list(APPEND _output_checks out-of-memory)
    endif()
    _ostrel_tool_checks(output ${_output_checks})
    add_test(NAME tools.corpus
             COMMAND bash ${_ostrel_tool_tests}/corpus.sh $<TARGET_FILE:ostrel-tool>
                     ${OSTREL_CORPUS_DIR} ${_ostrel_tool_work}/corpus)
    set_tests_properties(tools.corpus PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1800)

    # Unit tests of the tool's own code, linked with it and the library archive.
    file(GLOB _ostrel_tool_units CONFIGURE_DEPENDS ${_ostrel_tool_tests}/unit/tst_*.cpp)
    foreach(_source ${_ostrel_tool_units})
        get_filename_component(_name ${_source} NAME_WE)
        add_executable(tools_${_name} ${_source})
        set_target_properties(tools_${_name} PROPERTIES AUTOMOC ON)
        target_link_libraries(tools_${_name} PRIVATE ostrel_tool_core ostrel_internal ${OSTREL_QT}::Test)
        add_test(NAME tools_${_name} COMMAND tools_${_name})
        set_tests_properties(tools_${_name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
    endforeach()
endif()
