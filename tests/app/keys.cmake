# The operator's own road through a job: by keyboard alone in each window of the job, and the
# refusal of a bar on a controller reset as another machine (on-line, the simulated controller).
brelon_add_test(app_operator_tests LABEL app
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/keyboard_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/variant_box_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/app_fixture.cpp ${CMAKE_CURRENT_SOURCE_DIR}/online_fixture.cpp
            ${CMAKE_SOURCE_DIR}/tests/labelprint/label_test_util.cpp
    LIBS app_core test_support Qt6::Test util
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
target_include_directories(app_operator_tests PRIVATE ${CMAKE_SOURCE_DIR}/simcnc/include
                                                      ${CMAKE_SOURCE_DIR}/tests/labelprint)
add_dependencies(app_operator_tests Brelon3 UvenlibVB vlk32_bc)
