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
    set(_mailbox_checks fifo process-substitution non-utf8-names too-large beyond-2gib)
    if(NOT OSTREL_SANITIZE)
        list(APPEND _mailbox_checks memory-limit stdin-memory)
    endif()
    foreach(_check ${_mailbox_checks})
        add_test(NAME tools.mailbox.${_check}
                 COMMAND bash ${_ostrel_tool_tests}/mailbox.sh $<TARGET_FILE:ostrel-tool> ${PROJECT_SOURCE_DIR}
                         ${_ostrel_tool_work}/mailbox-${_check} ${_check})
        set_tests_properties(tools.mailbox.${_check} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
    endforeach()
    add_test(NAME tools.corpus
             COMMAND bash ${_ostrel_tool_tests}/corpus.sh $<TARGET_FILE:ostrel-tool>
                     ${OSTREL_CORPUS_DIR} ${_ostrel_tool_work}/corpus)
    set_tests_properties(tools.corpus PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1800)
endif()
