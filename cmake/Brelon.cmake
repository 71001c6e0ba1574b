# Common compile options and small helpers shared by every folder.
set(BRELON_WARNINGS -Wall -Wextra -Wformat=2 -Werror=format)
if(BRELON_WERROR)
    list(APPEND BRELON_WARNINGS -Werror)
endif()
# Same numbers on every build: no contraction of multiply-add, no fast math.
add_compile_options(-ffp-contract=off)

if(BRELON_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# brelon_target_defaults(<target>): warnings for our own code.
function(brelon_target_defaults target)
    target_compile_options(${target} PRIVATE ${BRELON_WARNINGS})
endfunction()

# brelon_trade(<target> <folder>): one trade of a subsystem, an OBJECT library of the folder's
# src/*.cpp, its include/ public and its src/ (private headers) its own. The link list given to
# the target afterwards is what the trade's sources may include, so an include of a trade it
# does not link is a build error. The subsystem's library is made of its trades' objects.
function(brelon_trade target folder)
    file(GLOB _sources CONFIGURE_DEPENDS ${folder}/src/*.cpp)
    add_library(${target} OBJECT ${_sources})
    if(EXISTS ${folder}/include)
        target_include_directories(${target} PUBLIC ${folder}/include)
    endif()
    target_include_directories(${target} PRIVATE ${folder}/src)
    brelon_target_defaults(${target})
endfunction()

# brelon_add_test(<name> LABEL <label>... SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable whose cases are discovered into CTest with the labels.
# tests/support/gtest_main.cpp adopts the environment's locale first, so a run under
# LC_ALL=it_IT.UTF-8 proves that numbers are printed and parsed in the C locale.
function(brelon_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "LABEL;SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    brelon_target_defaults(${name})
    target_link_libraries(${name} PRIVATE ${T_LIBS} brelon_test_main GTest::gtest)
    target_compile_definitions(${name} PRIVATE
        BRELON_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        BRELON_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    list(GET T_LABEL 0 _first_label)
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${_first_label} TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES}
        DISCOVERY_TIMEOUT 60)
    list(LENGTH T_LABEL _label_count)
    if(_label_count GREATER 1)
        brelon_label_discovered_tests(${name} "${T_LABEL}")
    endif()
endfunction()

# brelon_label_discovered_tests(<name> <labels>): gives every discovered case of <name> all the
# labels. A list does not pass through the discovery's properties, so a script that ctest runs
# after the discovered cases are added sets them.
function(brelon_label_discovered_tests name labels)
    set(_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    set(_cases_file "${CMAKE_CURRENT_BINARY_DIR}/${name}[1]_tests.cmake")
    file(WRITE ${_script} "
set(_cases)
if(EXISTS \"${_cases_file}\")
    file(STRINGS \"${_cases_file}\" _cases REGEX \"^add_test\")
endif()
foreach(_case IN LISTS _cases)
    string(REGEX REPLACE \"^add_test\\\\(\\\\[=\\\\[([^]]*)\\\\]=\\\\].*\" \"\\\\1\" _name \"\${_case}\")
    set_tests_properties(\"\${_name}\" PROPERTIES LABELS \"${labels}\")
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_script})
endfunction()
