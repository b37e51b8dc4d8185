# Shared build rules for every Pelkora target.

add_library(pk_options INTERFACE)
target_compile_options(pk_options INTERFACE -Wall -Wextra)
target_include_directories(pk_options INTERFACE ${PROJECT_SOURCE_DIR})

if(PK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(PK_SANITIZE=1)
endif()
if(PK_FUZZ)
  # Every library gets coverage instrumentation so the fuzzers see inside the engine.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(PK_SANITIZE=1 PK_FUZZING=1)
endif()

# pk_library(NAME SOURCES... [DEPS libs...])
# One static library for one subsystem folder.
function(pk_library name)
  cmake_parse_arguments(PK "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${PK_SOURCES} ${PK_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PUBLIC pk_options ${PK_DEPS})
  if(PK_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${PK_PRIVATE_DEPS})
  endif()
endfunction()

# pk_test(NAME SOURCES... [DEPS libs...])
# A GoogleTest program registered with ctest; tests run on the headless platform.
function(pk_test name)
  cmake_parse_arguments(PK "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${PK_SOURCES} ${PK_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE pk_options pk_testsupport ${PK_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PK_SOURCE_DIR=${PROJECT_SOURCE_DIR};PK_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# pk_fuzzer(NAME SOURCES... [DEPS libs...])
# A libFuzzer target (only with -DPK_FUZZ=ON, built with clang).
function(pk_fuzzer name)
  cmake_parse_arguments(PK "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${PK_SOURCES} ${PK_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE pk_options ${PK_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()

# pk_bench(NAME SOURCES... [DEPS libs...])
# A Google Benchmark program.
function(pk_bench name)
  cmake_parse_arguments(PK "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${PK_SOURCES} ${PK_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE pk_options ${PK_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
