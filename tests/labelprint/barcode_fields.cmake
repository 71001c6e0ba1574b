# A template's barcode read whole (its mode, check flag and the data around the key) and a
# list's text in a text block, through the exported interface to a fake printer; the directly
# driven printer's barcode block.
brelon_add_test(labelprint_barcode_fields_tests LABEL labelprint labels
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/barcode_fields_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/direct_barcode_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/zpl_check.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/label_test_util.cpp
    LIBS Tagrix machine platform)
