# The open list's identity: taken at the opening, checked at a confirmation, renewed at the end
# of a repetition, on a 2,000-bar list.
if(TARGET test_support)
    brelon_add_bench(bench_barlist_identity
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/barlist_identity_bench.cpp
        LIBS machine test_support)
endif()
