# quandel_add_test(<name> SOURCES <files...> LIBS <targets...>)
# A Qt Test executable under ctest, run without a display. Every suite pins its own time zone
# and locale (tests/support); ctest sets the same ones around it.
function(quandel_add_test name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE quandel_common Qt6::Test ${arg_LIBS})
    target_compile_definitions(${name} PRIVATE QUANDEL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        # The alert sound goes to no server, so that no test sounds on the machine's own.
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Asia/Shanghai;LANG=C.UTF-8;LC_ALL=C.UTF-8;CANBERRA_DRIVER=pulse;PULSE_SERVER=unix:${PROJECT_BINARY_DIR}/no-sound-server"
        TIMEOUT 300)
endfunction()
