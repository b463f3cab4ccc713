# Helpers shared by every folder: one static library per source folder, one test program per
# test folder. Sources are globbed so that adding a file never means editing a list.

set(ORV_WARNINGS -Wall -Wextra)
# Test code is compiled for speed of building: at -O1 with line tables only it builds in half the
# time of -O2 with full debug information, which counts on a two-processor machine, while the
# code under test keeps the build type's flags.
set(ORV_TEST_FLAGS $<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g1>)

# orv_library(<target> [DEPS <targets>...])
# Builds every .cpp of the current folder (not of its subfolders) into a static library.
function(orv_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# orv_tests(<target> [DEPS <targets>...])
# Builds every .cpp of the current test folder into one GoogleTest program registered with CTest.
function(orv_tests target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS} ${ORV_TEST_FLAGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} orv_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()
