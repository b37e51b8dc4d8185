# Runs a fuzz target once over every file of its seed corpus (cmake -P,
# with FUZZER and CORPUS set). An empty or missing corpus fails: a replay
# over nothing would pass without checking anything.
if(NOT IS_DIRECTORY "${CORPUS}")
  message(FATAL_ERROR "the seed corpus ${CORPUS} does not exist (build the fuzz targets first)")
endif()
file(GLOB seeds "${CORPUS}/*")
list(LENGTH seeds count)
if(count EQUAL 0)
  message(FATAL_ERROR "the seed corpus ${CORPUS} is empty")
endif()
execute_process(COMMAND "${FUZZER}" -runs=0 "${CORPUS}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed on its seeds (status ${status})")
endif()
message(STATUS "${FUZZER}: replayed ${count} seeds")
