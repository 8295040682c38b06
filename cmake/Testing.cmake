# GoogleTest for both lanes: Debian ships its sources, so the Windows lane
# builds it with the cross compiler just like the native lane.
if(QUILLMERE_BUILD_TESTS)
  enable_testing()
  if(WIN32)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

# One test executable per *_test.cpp file in the calling folder, linked with
# the given libraries. Per-file executables keep wine start-ups few and let a
# failing group be run on its own.
function(quillmere_add_test_files)
  if(NOT QUILLMERE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src IN LISTS test_sources)
    get_filename_component(name ${src} NAME_WE)
    if(name IN_LIST ARG_EXCLUDE)
      continue()
    endif()
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quillmere_test_support GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    # End-to-end tests work on the one fixed scratch folder: never two at once.
    if(name MATCHES "_e2e_test$")
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK scratch_folder)
    endif()
  endforeach()
endfunction()
