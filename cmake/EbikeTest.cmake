# ebike_add_test(NAME SOURCES file... LIBS lib... [TIMEOUT seconds])
# Every test runs offscreen and has a time-out, so a hang fails instead of stalling CI.
function(ebike_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    # The code under test keeps the build's optimisation; a test's own file, mostly QtTest's
    # macros over tables, builds a quarter faster at -O1 than at -O3 (tst_cli: 10 s, not 14 s),
    # and the tests take as long to run.
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O1>)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
