# A template's barcode read whole (its mode, check flag and the data around the key) and a
# list's text in a text block, through the exported interface to a fake printer; the directly
# driven printer's barcode block.
brelon_add_test(labelprint_barcode_fields_tests LABEL labelprint
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/barcode_fields_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/direct_barcode_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/zpl_check.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/label_test_util.cpp
    LIBS Tagrix machine platform)
# Its cases carry the label "labels" too: a list of labels does not pass through the test
# discovery's properties, so a script run by ctest after the discovered cases are added gives
# every one of them both labels.
set(_labels_script ${CMAKE_CURRENT_BINARY_DIR}/labelprint_barcode_fields_labels.cmake)
set(_cases_file "${CMAKE_CURRENT_BINARY_DIR}/labelprint_barcode_fields_tests[1]_tests.cmake")
file(WRITE ${_labels_script} "
set(_cases)
if(EXISTS \"${_cases_file}\")
    file(STRINGS \"${_cases_file}\" _cases REGEX \"^add_test\")
endif()
foreach(_case IN LISTS _cases)
    string(REGEX REPLACE \"^add_test\\\\(\\\\[=\\\\[([^]]*)\\\\]=\\\\].*\" \"\\\\1\" _name \"\${_case}\")
    set_tests_properties(\"\${_name}\" PROPERTIES LABELS \"labelprint;labels\")
endforeach()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_labels_script})
