# Shared build rules for every Pelkora target.

option(PK_WERROR "Treat compiler warnings as errors (CI's builds)" OFF)

add_library(pk_options INTERFACE)
target_compile_options(pk_options INTERFACE -Wall -Wextra
  -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor -Woverloaded-virtual
  -Wsuggest-override -Wimplicit-fallthrough)
if(PK_WERROR)
  target_compile_options(pk_options INTERFACE -Werror)
endif()
target_include_directories(pk_options INTERFACE ${PROJECT_SOURCE_DIR})

if(PK_SANITIZE)
  # float-cast-overflow is not part of "undefined" in GCC; the scene turns
  # many floats into integers, so it is asked for by name.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  add_compile_definitions(PK_SANITIZE=1)
endif()
if(PK_FUZZ)
  # Every library gets coverage instrumentation so the fuzzers see inside the engine.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  add_compile_definitions(PK_SANITIZE=1 PK_FUZZING=1)
endif()

# pk_add_folders(DIR...)
# Adds each listed folder of the current source directory. A listed folder
# without a CMakeLists.txt is a mistake (a deleted or misspelt folder), not a
# folder to skip quietly.
function(pk_add_folders)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} is listed in the build but has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# pk_add_globbed_folders()
# Adds every folder beside the current CMakeLists.txt; each must have a CMakeLists.txt.
function(pk_add_globbed_folders)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  set(dirs)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${entry})
      list(APPEND dirs ${entry})
    endif()
  endforeach()
  list(SORT dirs)
  pk_add_folders(${dirs})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# pk_library(NAME SOURCES... [DEPS libs...])
# One static library for one subsystem folder. Its Pelkora libraries must be
# among those cmake/Layers.cmake lets it use.
function(pk_library name)
  cmake_parse_arguments(PK "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT name IN_LIST PK_LAYER_NAMES)
    message(FATAL_ERROR "${name} is not in the layers of cmake/Layers.cmake")
  endif()
  foreach(dep IN LISTS PK_DEPS PK_PRIVATE_DEPS)
    if(dep MATCHES "^pk_" AND NOT dep IN_LIST PK_LAYER_DEPS_${name})
      message(FATAL_ERROR "${name} uses ${dep}, which cmake/Layers.cmake does not let it use")
    endif()
  endforeach()
  add_library(${name} STATIC ${PK_SOURCES} ${PK_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PUBLIC pk_options ${PK_DEPS})
  if(PK_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${PK_PRIVATE_DEPS})
  endif()
endfunction()

# pk_test(NAME SOURCES... [DEPS libs...] [PROGRAMS targets...])
# A GoogleTest program registered with ctest; tests run on the headless platform.
function(pk_test name)
  cmake_parse_arguments(PK "" "" "SOURCES;DEPS;PROGRAMS" ${ARGN})
  add_executable(${name} ${PK_SOURCES} ${PK_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE pk_options pk_testsupport ${PK_DEPS} GTest::gtest GTest::gtest_main)
  # Each program the test runs is built first, and its path is the macro
  # PK_<NAME> (pk_demo_pictures -> PK_DEMO_PICTURES, pelkora -> PK_PELKORA).
  foreach(program IN LISTS PK_PROGRAMS)
    add_dependencies(${name} ${program})
    string(REGEX REPLACE "^pk_" "" macro ${program})
    string(TOUPPER "PK_${macro}" macro)
    target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${program}>")
  endforeach()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PK_SOURCE_DIR=${PROJECT_SOURCE_DIR};PK_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# pk_fuzzer(NAME SOURCES... CORPUS dir [SEEDS target] [DEPS libs...])
# A libFuzzer target (only with -DPK_FUZZ=ON, built with clang) and a ctest
# test "fuzz.NAME.replay" that runs it once over its seed corpus, so a change
# that breaks a target on ordinary input is caught without fuzzing. SEEDS
# names the target that writes the corpus at build time. Every fuzzer has a
# corpus: a target without one fails the configuration.
function(pk_fuzzer name)
  cmake_parse_arguments(PK "" "CORPUS;SEEDS" "SOURCES;DEPS" ${ARGN})
  if(NOT PK_CORPUS)
    message(FATAL_ERROR "fuzz target ${name} has no seed corpus (pk_fuzzer(${name} ... CORPUS dir))")
  endif()
  add_executable(${name} ${PK_SOURCES} ${PK_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/fuzz/LeakSuppressions.cpp)
  target_link_libraries(${name} PRIVATE pk_options ${PK_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  if(PK_SEEDS)
    add_dependencies(${name} ${PK_SEEDS})
  endif()
  add_test(NAME fuzz.${name}.replay
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DCORPUS=${PK_CORPUS}
            -P ${PROJECT_SOURCE_DIR}/cmake/ReplayCorpus.cmake)
endfunction()

# pk_bench(NAME SOURCES... [DEPS libs...])
# A Google Benchmark program.
function(pk_bench name)
  cmake_parse_arguments(PK "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${PK_SOURCES} ${PK_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE pk_options ${PK_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
