# The differential check: Ostrel, GMime 3 and Python's email package read
# the corpus of real messages; a reading where Ostrel stands alone against
# two agreeing peers must be listed in exceptions.txt (scripts/differential).
# The test skips itself when the corpus or a peer is absent.
set(_differential ${CMAKE_CURRENT_LIST_DIR})

add_executable(differential_ostrel_reader ${_differential}/ostrel_reader.cpp)
target_link_libraries(differential_ostrel_reader PRIVATE Ostrel::Ostrel)

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(GMIME3 QUIET IMPORTED_TARGET gmime-3.0)
endif()
set(_gmime_reader "")
if(GMIME3_FOUND)
    enable_language(C)
    add_executable(differential_gmime_reader ${_differential}/gmime_reader.c)
    target_link_libraries(differential_gmime_reader PRIVATE PkgConfig::GMIME3)
    set(_gmime_reader $<TARGET_FILE:differential_gmime_reader>)
endif()

find_program(OSTREL_PYTHON3 python3)
if(OSTREL_PYTHON3)
    add_test(NAME differential
             COMMAND ${OSTREL_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/differential --check
                     --corpus ${OSTREL_CORPUS_DIR}
                     --ostrel $<TARGET_FILE:differential_ostrel_reader>
                     --gmime "${_gmime_reader}")
    set_tests_properties(differential PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
else()
    add_test(NAME differential COMMAND ${CMAKE_COMMAND} -E echo "python3 is absent: skipped")
    set_tests_properties(differential PROPERTIES SKIP_REGULAR_EXPRESSION "skipped")
endif()

# Signed and encrypted mail: Ostrel's verdicts beside GMime's and those of
# gpg, gpgsm and openssl, on the fixtures of tests/crypto (crypto.sh).
if(TARGET ostrel_crypto AND TARGET ostrel-tool)
    set(_gmime_crypto "")
    if(GMIME3_FOUND)
        add_executable(differential_gmime_crypto ${_differential}/gmime_crypto.c)
        target_link_libraries(differential_gmime_crypto PRIVATE PkgConfig::GMIME3)
        set(_gmime_crypto $<TARGET_FILE:differential_gmime_crypto>)
    endif()
    add_test(NAME differential.crypto
             COMMAND bash ${_differential}/crypto.sh $<TARGET_FILE:ostrel-tool> "${_gmime_crypto}" ${PROJECT_SOURCE_DIR})
    set_tests_properties(differential.crypto PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
