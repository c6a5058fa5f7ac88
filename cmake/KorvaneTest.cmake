# One Qt Test executable per subsystem. Each test class in it registers itself
# (KORVANE_TEST_CLASS); after the build, every class::function becomes its own CTest
# test so failures are named and CTest can run them in parallel.
set(KORVANE_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(korvane_add_test_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE korvane_testsupport ${ARG_LIBS})
    # The tests' own code drives the libraries, which keep -O2; -O2 on it was most of a
    # test source's compile (-Og takes about 40 % of that time). The line tables (-g1)
    # stay for back-traces.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DTEST_EXE=$<TARGET_FILE:${name}> -DTEST_NAME=${name}
                -DOUT=${ctest_file} -P ${KORVANE_TEST_SUPPORT_DIR}/DiscoverQtTests.cmake
        BYPRODUCTS ${ctest_file} VERBATIM)
    # The list is written after linking; a changed discovery script must relink to rerun.
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
                 ${KORVANE_TEST_SUPPORT_DIR}/DiscoverQtTests.cmake)
    # A test executable that failed to build must not stop CTest from reading the others.
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    file(WRITE ${include_file} "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
