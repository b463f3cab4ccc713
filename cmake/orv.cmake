# Helpers shared by every folder: one static library per source folder, one test program per
# test folder. Sources are globbed so that adding a file never means editing a list.

set(ORV_WARNINGS -Wall -Wextra)
# Test code is compiled for speed of building: at -O1 with line tables only it builds in half the
# time of -O2 with full debug information, which counts on a two-processor machine, while the
# code under test keeps the build type's flags.
option(ORV_DEBUG_INFO "Debug information in the objects (CI's build goes without: it halves linking)" ON)
if(ORV_DEBUG_INFO)
  set(ORV_TEST_FLAGS $<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g1>)
else()
  set(ORV_TEST_FLAGS $<$<CONFIG:RelWithDebInfo>:-O1>)
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g[0-9]*( |$)" " " CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
    string(REGEX REPLACE "(^| )-g[0-9]*( |$)" " " CMAKE_${lang}_FLAGS_DEBUG "${CMAKE_${lang}_FLAGS_DEBUG}")
  endforeach()
endif()

# Much of a source's build time here is reading the toolkit's and the standard library's headers.
# They are read once into a precompiled header that every library shares, and once more into the
# one every test program shares (the test framework added, at the tests' flags); a target with
# flags of its own (the sanitized fuzz target) makes its own.
option(ORV_PCH "Precompiled headers for the toolkit, test framework and standard headers" ON)
function(orv_pch target header)
  if(NOT ORV_PCH)
    return()
  endif()
  if(header STREQUAL "orv_pch.h")
    set(origine orv_pch_librerie)
  elseif(header STREQUAL "orv_pch_prove.h")
    set(origine orv_pch_prove)
  else()
    target_precompile_headers(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/${header}")
    return()
  endif()
  if(NOT TARGET ${origine})
    set(vuoto ${CMAKE_BINARY_DIR}/${origine}.cpp)
    if(NOT EXISTS ${vuoto})
      file(WRITE ${vuoto} "// Only the precompiled header of this target is used.\n")
    endif()
    add_library(${origine} STATIC ${vuoto})
    set_target_properties(${origine} PROPERTIES AUTOMOC OFF)
    # The toolkit's headers come with the core module's macros only: the compiler refuses a
    # precompiled header made with a macro the target does not define, and every target links
    # the core module, while the other modules' macros are named in none of these headers.
    target_link_libraries(${origine} PRIVATE Qt6::Core)
    target_include_directories(${origine} SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>
      $<TARGET_PROPERTY:Qt6::DBus,INTERFACE_INCLUDE_DIRECTORIES>)
    if(origine STREQUAL "orv_pch_prove")
      target_compile_options(${origine} PRIVATE ${ORV_TEST_FLAGS})
      target_link_libraries(${origine} PRIVATE GTest::gtest)
    endif()
    target_precompile_headers(${origine} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/${header}")
  endif()
  target_precompile_headers(${target} REUSE_FROM ${origine})
endfunction()

# A test source spends much of its build on what every source of its program reads and
# instantiates again (the program's own headers, the test framework's templates): the sources of
# a test program are built in batches, one object each.
option(ORV_UNITY_TESTS "Build each test program's sources in batches" ON)
set(ORV_UNITY_TESTS_BATCH 8 CACHE STRING "Sources of a test program built together")
function(orv_unity target)
  if(ORV_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORV_UNITY_TESTS_BATCH})
    # A fixture in a source's anonymous namespace is what it should be; built in a batch, the
    # compiler takes the source for a header and would warn of every test derived from it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# orv_library(<target> [DEPS <targets>...])
# Builds every .cpp of the current folder (not of its subfolders) into a static library.
function(orv_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  orv_pch(${target} orv_pch.h)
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
  orv_pch(${target} orv_pch_prove.h)
  orv_unity(${target})
  # Names without the framework's "  # GetParam() = ..." comment: CTest reads its record of each
  # test's time back (Testing/Temporary/CTestCostData.txt, scripts/ctest-tempi.txt) split at
  # spaces, so a test whose name had one would never be started by its length, the longest first.
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()
