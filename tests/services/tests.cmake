# The translation tests read the catalogues the build compiles.
if(TARGET translations AND TARGET services_tst_translations)
    add_dependencies(services_tst_translations translations)
    # The same texts with no catalogue installed: English throughout.
    add_test(NAME services_tst_translations_without_catalogue COMMAND services_tst_translations)
    set_tests_properties(services_tst_translations_without_catalogue PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;OSTREL_TEST_WITHOUT_CATALOGUE=1;OSTREL_LOCALEDIR=${PROJECT_BINARY_DIR}/no-such-locale-directory")
endif()
