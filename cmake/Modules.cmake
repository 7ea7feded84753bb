# One static library per folder of src/, sources picked up by glob so a new
# file needs no CMake edit. A module names the modules it stands on.
function(game_module target)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(srcs "")
  foreach(dir ${M_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
endfunction()

# One test executable per folder of tests/, registered with CTest.
function(game_tests name dir)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # GCC 12 reports std::string concatenation inlined into long test bodies as overlapping
  # copies of 2^63 bytes (a known false positive); it says nothing about our code.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  # An assertion macro under an unbraced if expands to an if/else of its own; GCC's
  # dangling-else warning says nothing about the test's logic there.
  target_compile_options(${name} PRIVATE -Wno-dangling-else)
  target_compile_definitions(${name} PRIVATE
    GAME_SOURCE_DIR="${CMAKE_SOURCE_DIR}" GAME_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets"
    GAME_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures" GAME_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;GAME_STRICT_REGISTRY=1")
endfunction()

function(game_bench name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(bench_${name} ${srcs})
  target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark)
  target_compile_definitions(bench_${name} PRIVATE GAME_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
endfunction()
