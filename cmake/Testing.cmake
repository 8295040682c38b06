# GoogleTest for both lanes: Debian ships its sources, so the Windows lane
# builds it with the cross compiler just like the native lane.
if(QUILLMERE_BUILD_TESTS)
  enable_testing()
  if(WIN32)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
        "GoogleTest's sources, built with the cross compiler (Debian's googletest package)")
    if(NOT EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "GoogleTest's sources not found: set GOOGLETEST_SOURCE_DIR")
    endif()
    add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

# One test executable per *_test.cpp file in the calling folder, linked with
# LIBS and built with DEFINITIONS, after DEPENDS, run with ENVIRONMENT.
# End-to-end tests (*_e2e_test.cpp) also get E2E_DEFINITIONS and E2E_DEPENDS
# and never run two at once: they share the one fixed scratch folder.
# Per-file executables keep wine start-ups few and let a failing group be run
# on its own.
function(quillmere_add_tests)
  if(NOT QUILLMERE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" ""
    "LIBS;DEFINITIONS;DEPENDS;ENVIRONMENT;E2E_DEFINITIONS;E2E_DEPENDS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src IN LISTS test_sources)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quillmere_test_support GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    if(ARG_DEPENDS)
      add_dependencies(${name} ${ARG_DEPENDS})
    endif()
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_ENVIRONMENT)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    if(name MATCHES "_e2e_test$")
      target_compile_definitions(${name} PRIVATE ${ARG_E2E_DEFINITIONS})
      if(ARG_E2E_DEPENDS)
        add_dependencies(${name} ${ARG_E2E_DEPENDS})
      endif()
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK scratch_folder)
    endif()
  endforeach()
endfunction()
