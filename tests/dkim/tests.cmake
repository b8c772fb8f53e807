# DKIM signatures (RFC 6376) over the corpus survive a save with Ostrel,
# checked by python3-dkim with a key made for the run (skipped where
# python3-dkim or the corpus is absent).
add_executable(dkim_resave ${CMAKE_CURRENT_LIST_DIR}/resave.cpp)
target_link_libraries(dkim_resave PRIVATE ostrel)
add_test(NAME dkim COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/dkim_check.py $<TARGET_FILE:dkim_resave>
                          ${OSTREL_CORPUS_DIR})
set_tests_properties(dkim PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
