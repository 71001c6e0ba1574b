# The round trip of every numeric field of the windows: each entry typed or pasted into the real
# window and OK'd, then read back by the program's own reader of its key.
brelon_add_test(ui_number_roundtrip_tests LABEL config
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/number_roundtrip_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/qt_app.cpp
    LIBS ui engine test_support Qt6::Test
    TIMEOUT 900
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
