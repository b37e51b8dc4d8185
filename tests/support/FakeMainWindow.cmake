# A main window's face without the engine, for the tests, benchmarks and fuzzers of the
# libraries below the app. It needs no gtest, so fuzz builds (without the
# tests) have it too.
add_library(pk_fakewindow STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeMainWindow.cpp)
target_link_libraries(pk_fakewindow PUBLIC pk_options pk_base)
