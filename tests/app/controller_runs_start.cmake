# Programs the controller runs around a start, on-line against the simulated controller: a start
# taken late, a stop from the NC followed by START at the controller.
brelon_add_test(job_controller_runs_start_tests LABEL job cnc TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/controller_runs_start_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app_fixture.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/online_fixture.cpp
            ${CMAKE_SOURCE_DIR}/tests/labelprint/label_test_util.cpp
    LIBS app_core test_support Qt6::Test util
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
target_include_directories(job_controller_runs_start_tests PRIVATE ${CMAKE_SOURCE_DIR}/simcnc/include
                                                                   ${CMAKE_SOURCE_DIR}/tests/labelprint)
add_dependencies(job_controller_runs_start_tests Brelon3 UvenlibVB vlk32_bc)
