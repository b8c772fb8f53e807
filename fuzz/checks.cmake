# The property checks and worst cases, shared by the fuzz targets and the replay test.
set(OSTREL_FUZZ_CHECK_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/checksupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/treechecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/checkmessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/checkheader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/checkgrammar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/checkcodec.cpp
    ${CMAKE_CURRENT_LIST_DIR}/checkfinders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/checkmailbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/checkreadable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/worstcases.cpp)
set(OSTREL_FUZZ_TARGETS message header grammar codec finders mailbox readable)
