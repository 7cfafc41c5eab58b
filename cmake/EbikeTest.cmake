# ebike_add_test(NAME [WIDGETS] SOURCES file... LIBS lib... [TIMEOUT seconds])
# Every test runs offscreen and has a time-out, so a hang fails instead of stalling CI. WIDGETS
# marks a test of widgets, which shares the precompiled header made with Qt's widgets.
function(ebike_add_test name)
    cmake_parse_arguments(T "WIDGETS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
    ebike_test_options(${name})
    if(T_WIDGETS)
        target_precompile_headers(${name} REUSE_FROM ebikeset_test_widget_headers)
    else()
        target_precompile_headers(${name} REUSE_FROM ebikeset_test_headers)
    endif()
    # Each test includes its own moc output, so the file of all the others is empty: loading the
    # precompiled header into it would take a second or two for nothing.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# The code under test keeps the build's optimisation; a test's own file, mostly QtTest's macros
# over tables, builds a quarter faster at -O1 than at -O3 (tst_cli: 10 s, not 14 s), and the
# tests take as long to run.
function(ebike_test_options target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
endfunction()

# ebike_test_headers(NAME [WIDGETS] LIBS lib...)
# Parsing Qt's and QtTest's headers is most of a test file's compile time, so the tests share
# a precompiled header of them: one without widgets, one with. GCC takes a precompiled header
# only where the flags and macros it was made with are the same, so each is made by a carrier
# program built as a test is.
set(ebike_pch_test <QTest> <QSignalSpy> <QTemporaryDir> <QProcess> <QElapsedTimer>)
set(ebike_pch_test_widgets
    <QApplication> <QAbstractButton> <QComboBox> <QMenu> <QMessageBox> <QPushButton>
    <QToolButton>)
function(ebike_test_headers name)
    cmake_parse_arguments(H "WIDGETS" "" "LIBS" ${ARGN})
    add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/support/test_headers.cpp)
    target_link_libraries(${name} PRIVATE ${H_LIBS} Qt6::Test)
    ebike_test_options(${name})
    set(headers ${ebike_pch_core} ${ebike_pch_test})
    if(H_WIDGETS)
        list(APPEND headers ${ebike_pch_widgets} ${ebike_pch_test_widgets})
    endif()
    target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# QtTest's headers test these two macros, which Qt defines per folder, so each folder's tests
# would need a precompiled header of their own. No test finds its data through them
# (QFINDTESTDATA).
get_target_property(ebike_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER ebike_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ebike_test_definitions}")
