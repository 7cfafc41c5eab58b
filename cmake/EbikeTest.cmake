# ebike_add_test(NAME SOURCES file... LIBS lib... [TIMEOUT seconds] [SHARDS n])
# Every test runs offscreen and has a time-out, so a hang fails instead of stalling CI. A test
# with SHARDS is n ctest tests, NAME/1 to NAME/n, each running its part of the test functions
# (tests/support/shard.h), so ctest runs them side by side: its longest tests mostly wait on
# processes and time-outs, not on the processor.
function(ebike_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    # The code under test keeps the build's optimisation; a test's own file, mostly QtTest's
    # macros over tables, builds a quarter faster at -O1 than at -O3 (tst_cli: 10 s, not 14 s),
    # and the tests take as long to run.
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O1>)
    if(NOT T_SHARDS)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES
            TIMEOUT ${T_TIMEOUT}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
        return()
    endif()
    foreach(shard RANGE 1 ${T_SHARDS})
        add_test(NAME ${name}/${shard} COMMAND ${name})
        # Started before the short tests, which fill the gaps (a fresh build has no times yet).
        set_tests_properties(${name}/${shard} PROPERTIES
            TIMEOUT ${T_TIMEOUT}
            COST 10
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;EBIKESET_TEST_SHARD=${shard}/${T_SHARDS}")
    endforeach()
endfunction()
