# One private Wine prefix and one Xvfb display for the whole test run, made by a
# ctest fixture and removed afterwards. Only this prefix's wineserver is stopped.
set(QV_WINE_RUN_DIR ${CMAKE_BINARY_DIR}/wine-run)
set(QV_WINE_SH ${CMAKE_CURRENT_LIST_DIR}/prefix.sh)

add_test(NAME wine_setup COMMAND bash ${QV_WINE_SH} setup ${QV_WINE_RUN_DIR})
set_tests_properties(wine_setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
add_test(NAME wine_cleanup COMMAND bash ${QV_WINE_SH} cleanup ${QV_WINE_RUN_DIR})
set_tests_properties(wine_cleanup PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 120)

# A gtest program run under wine64 in the fixture's prefix and display.
function(qv_add_wine_test target)
  add_test(NAME ${target}-wine
    COMMAND bash ${QV_WINE_SH} run ${QV_WINE_RUN_DIR} wine64 $<TARGET_FILE:${target}>)
  set_tests_properties(${target}-wine PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900
    ENVIRONMENT "QV_BUILD_DIR=${CMAKE_BINARY_DIR};QV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# A shell script (end-to-end test) run with the fixture's WINEPREFIX and DISPLAY.
# Exit code 77 reports the test as skipped (what it needs is missing here).
function(qv_add_wine_script_test name script)
  add_test(NAME ${name} COMMAND bash ${QV_WINE_SH} run ${QV_WINE_RUN_DIR} bash ${script})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900 SKIP_RETURN_CODE 77
    ENVIRONMENT "QV_BUILD_DIR=${CMAKE_BINARY_DIR};QV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
