# Tests of libostrel-crypto: each tests/crypto/tst_*.cpp links the crypto
# library and the shared core (public API only) and makes its own GnuPG
# home and fixtures with make-fixtures.sh (gpg, gpgsm, openssl), so that
# they run in parallel. Skipped (77) where a tool is missing.
if(TARGET ostrel_crypto)
    file(GLOB _crypto_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
    foreach(_source ${_crypto_tests})
        get_filename_component(_name ${_source} NAME_WE)
        set(_target crypto_${_name})
        add_executable(${_target} ${_source})
        set_target_properties(${_target} PROPERTIES AUTOMOC ON)
        target_include_directories(${_target} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
        target_compile_definitions(${_target} PRIVATE
            OSTREL_CRYPTO_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/make-fixtures.sh")
        target_link_libraries(${_target} PRIVATE Ostrel::Crypto Ostrel::Ostrel ${OSTREL_QT}::Test)
        add_test(NAME ${_target} COMMAND ${_target})
        set_tests_properties(${_target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
            SKIP_RETURN_CODE 77 TIMEOUT 300)
    endforeach()
endif()

if(TARGET ostrel_crypto AND TARGET ostrel-tool)
    add_test(NAME tools.crypto COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tool.sh $<TARGET_FILE:ostrel-tool>
                                       ${PROJECT_SOURCE_DIR})
    set_tests_properties(tools.crypto PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
