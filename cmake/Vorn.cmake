# vorn_module(<target>
#   [DEPS <targets>...]            libraries the module links publicly
#   [TEST_DEPS <targets>...]       extra libraries for its tests
#   [LOCKED_TESTS <names>...]      test files (without .cpp) that bind fixed ports
#   [EXCLUDE <files>...])          sources of the folder that are not part of the library
#
# The library is every .cpp in the folder except *Test.cpp, *Bench.cpp and EXCLUDE.
# Every <Name>Test.cpp beside it becomes its own test program, run through ctest.
# A test named *E2ETest.cpp runs the built `vorn` and waits for it to be built.
function(vorn_module target)
  cmake_parse_arguments(M "" "" "DEPS;TEST_DEPS;LOCKED_TESTS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Bench.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  if(benches)
    list(REMOVE_ITEM sources ${benches})
  endif()
  foreach(excluded IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()

  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS} Threads::Threads)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS} Threads::Threads)
  endif()

  if(VORN_BUILD_TESTS)
    foreach(test_source IN LISTS tests)
      get_filename_component(test_name ${test_source} NAME_WE)
      set(test_target ${target}_${test_name})
      add_executable(${test_target} ${test_source})
      target_link_libraries(${test_target} PRIVATE ${target} ${M_TEST_DEPS} vorn_testing vorn_test_data_folder GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${test_target} PRIVATE VORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      if(NOT VORN_TEST_DEBUG_INFO)
        target_link_options(${test_target} PRIVATE -Wl,--strip-debug)
      endif()
      set(props "")
      set(timeout 300)
      # Tests that bring their own CPU hog take turns, so the machine is busy, not starved.
      if(test_name IN_LIST M_LOCKED_TESTS AND test_name MATCHES "SameRunE2ETest$|RideE2ETest$")
        list(APPEND props RESOURCE_LOCK "fixed_ports;cpu_hog")
      elseif(test_name IN_LIST M_LOCKED_TESTS)
        list(APPEND props RESOURCE_LOCK fixed_ports)
      elseif(test_name MATCHES "SameRunE2ETest$|RideE2ETest$")
        list(APPEND props RESOURCE_LOCK cpu_hog)
      elseif(test_name MATCHES "TutorialReachE2ETest$")
        # Walks by held keys for a wall-clock time: a starved window would stop short.
        list(APPEND props RUN_SERIAL TRUE)
      endif()
      # A fixed-port test may first wait for another checkout's fixed-port tests on this machine
      # (the machine-wide lock file); that wait is not its own time.
      if(test_name IN_LIST M_LOCKED_TESTS)
        set(timeout 900)
      endif()
      if(test_name MATCHES "E2ETest$")
        add_dependencies(${test_target} vorn)
        target_compile_definitions(${test_target} PRIVATE VORN_EXE="$<TARGET_FILE:vorn>")
      endif()
      gtest_discover_tests(${test_target}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${target}."
        PROPERTIES ${props} TIMEOUT ${timeout})
    endforeach()
  endif()

  if(VORN_BUILD_BENCHMARKS)
    foreach(bench_source IN LISTS benches)
      get_filename_component(bench_name ${bench_source} NAME_WE)
      add_executable(${target}_${bench_name} ${bench_source})
      target_link_libraries(${target}_${bench_name} PRIVATE ${target} ${M_TEST_DEPS})
      target_compile_definitions(${target}_${bench_name} PRIVATE VORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
      set_target_properties(${target}_${bench_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
      if(NOT VORN_TEST_DEBUG_INFO)
        target_link_options(${target}_${bench_name} PRIVATE -Wl,--strip-debug)
      endif()
    endforeach()
  endif()
endfunction()
