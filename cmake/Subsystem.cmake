# brisq_add_library(<name> [LINK <targets...>] [PRIVATE <targets...>])
# Builds every .cpp of the calling folder into the static library <name>. Includes are from the
# repository root. LINK: what the library's headers expose to its users; PRIVATE: what only its
# sources use (still linked into the programs, never offered to their compilation).
function(brisq_add_library name)
    cmake_parse_arguments(ARG "" "" "LINK;PRIVATE" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    file(GLOB _headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    if(_sources)
        add_library(${name} STATIC ${_sources} ${_headers})
        set(_scope PUBLIC)
    else()
        add_library(${name} INTERFACE)
        set(_scope INTERFACE)
    endif()
    target_include_directories(${name} ${_scope} "${PROJECT_SOURCE_DIR}")
    if(ARG_LINK)
        target_link_libraries(${name} ${_scope} ${ARG_LINK})
    endif()
    if(ARG_PRIVATE)
        target_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
    endif()
endfunction()

# brisq_add_test_suite(<subsystem> [OWN_MAIN] [LINK <targets...>])
# Builds every .cpp of the calling folder into one GoogleTest program; CTest names start with
# "<subsystem>.". OWN_MAIN: the folder brings its own main (Qt suites set up their application).
function(brisq_add_test_suite subsystem)
    cmake_parse_arguments(ARG "OWN_MAIN" "" "LINK" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    set(_target ${subsystem}_tests)
    # Linked into every test program itself (a static library would drop it): SIGPIPE ignored.
    add_executable(${_target} ${_sources} "${PROJECT_SOURCE_DIR}/tests/IgnoreSigPipe.cpp")
    target_link_libraries(${_target} PRIVATE testsupport ${ARG_LINK} GTest::gtest GTest::gmock)
    if(NOT ARG_OWN_MAIN)
        target_link_libraries(${_target} PRIVATE GTest::gtest_main)
    endif()
    gtest_discover_tests(${_target}
        TEST_PREFIX "${subsystem}."
        DISCOVERY_TIMEOUT 120
        PROPERTIES TIMEOUT 300)
endfunction()
