# Numbers the operator types into a job's windows, end to end: the label count of a profile set
# on the USB label printer of a run on the simulated controller, and the repetition step and
# repetitions of the bar confirmation read back by their readers.
brelon_add_test(app_number_entry_tests LABEL app
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/number_entry_app_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app_fixture.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/online_fixture.cpp
            ${CMAKE_SOURCE_DIR}/tests/labelprint/label_test_util.cpp
    LIBS app_core test_support Qt6::Test util
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
target_include_directories(app_number_entry_tests PRIVATE ${CMAKE_SOURCE_DIR}/simcnc/include
                                                          ${CMAKE_SOURCE_DIR}/tests/labelprint)
add_dependencies(app_number_entry_tests Brelon3 UvenlibVB vlk32_bc)
