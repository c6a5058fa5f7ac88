# header-check: compiles every header of the tree's targets alone, in a file of its own,
# so a header that builds only because of what a unity batch included before it fails
# here. Not part of the default build; scripts/test builds it.
add_custom_target(header-check)

function(korvane_check_headers_of target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(src_dir ${target} SOURCE_DIR)
    set(units "")
    foreach(src IN LISTS sources)
        if(NOT src MATCHES "\\.h$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${src_dir} OUTPUT_VARIABLE header)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${header})
        string(MAKE_C_IDENTIFIER ${rel} unit)
        set(unit_file ${CMAKE_BINARY_DIR}/header-check/${unit}.cpp)
        set(content "#include \"${header}\"\n")
        if(EXISTS ${unit_file})
            file(READ ${unit_file} old)
        else()
            set(old "")
        endif()
        if(NOT old STREQUAL content)
            file(WRITE ${unit_file} ${content})
        endif()
        list(APPEND units ${unit_file})
    endforeach()
    if(units STREQUAL "")
        return()
    endif()
    add_library(${target}_headers OBJECT EXCLUDE_FROM_ALL ${units})
    set_target_properties(${target}_headers PROPERTIES UNITY_BUILD OFF AUTOMOC OFF
                                                       AUTORCC OFF AUTOUIC OFF)
    # What the target's own sources see, with what its libraries pass on; nothing is
    # linked, so imported targets of other folders need not be visible here.
    set_target_properties(${target}_headers PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${target}_headers
        PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}_headers
        PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    # Only whether it compiles matters: no optimisation or debug information to make.
    target_compile_options(${target}_headers
        PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -O0 -g0)
    add_dependencies(header-check ${target}_headers)
endfunction()

function(korvane_check_headers_in dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
            korvane_check_headers_of(${t})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        korvane_check_headers_in(${sub})
    endforeach()
endfunction()
