# What the controller does while the watch runs (a stop from the NC, a counter that slips, a slow
# controller) and a directly driven printer that stalls or hangs up, against the simulated
# controller running the programs the engine wrote.
brelon_add_test(job_controller_runs_tests LABEL job TIMEOUT 600
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/controller_runs_watch_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app_fixture.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/online_fixture.cpp
            ${CMAKE_SOURCE_DIR}/tests/labelprint/label_test_util.cpp
    LIBS app_core test_support Qt6::Test util
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS "job\\;cnc")
target_include_directories(job_controller_runs_tests PRIVATE ${CMAKE_SOURCE_DIR}/simcnc/include
                                                            ${CMAKE_SOURCE_DIR}/tests/labelprint)
add_dependencies(job_controller_runs_tests Brelon3 UvenlibVB vlk32_bc)
