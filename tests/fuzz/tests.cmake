# The replay of fuzz/regressions/ and the generated worst cases run the
# property checks of the fuzz targets, without libFuzzer.
include(${PROJECT_SOURCE_DIR}/fuzz/checks.cmake)
target_sources(fuzz_tst_hostile PRIVATE ${OSTREL_FUZZ_CHECK_SOURCES})
target_include_directories(fuzz_tst_hostile PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
target_compile_definitions(fuzz_tst_hostile PRIVATE OSTREL_FUZZ_DIR="${PROJECT_SOURCE_DIR}/fuzz")
set_tests_properties(fuzz_tst_hostile PROPERTIES TIMEOUT 3000)
