#!/bin/sh
# One-step set-up on a Debian 12 machine:
#   scripts/setup.sh play   install, build and play the built-in demo game
#   scripts/setup.sh test   install, build and run every test, normally and
#                           under AddressSanitizer + UndefinedBehaviorSanitizer
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
  play)
    sh scripts/install-deps.sh
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPK_TESTS=OFF -DPK_BENCH=OFF
    cmake --build build -j "$jobs"
    exec ./build/pelkora build/game
    ;;
  test)
    sh scripts/install-deps.sh --tests
    # Every option is set, so that a play build of the same checkout (which
    # caches PK_TESTS=OFF) cannot leave the test build without tests; a run
    # that finds no test fails. Warnings fail the test builds.
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPK_TESTS=ON -DPK_BENCH=ON -DPK_SANITIZE=OFF -DPK_FUZZ=OFF -DPK_WERROR=ON
    cmake --build build -j "$jobs"
    ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPK_TESTS=ON -DPK_BENCH=OFF -DPK_SANITIZE=ON -DPK_FUZZ=OFF -DPK_WERROR=ON
    cmake --build build-asan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs"

    # The fuzz targets must keep building; each replays its seed corpus once (a ctest test per target).
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPK_FUZZ=ON -DPK_TESTS=OFF -DPK_BENCH=OFF -DPK_SANITIZE=OFF -DPK_WERROR=ON
    cmake --build build-fuzz -j "$jobs"
    ctest --test-dir build-fuzz --output-on-failure --no-tests=error -j "$jobs"
    ;;
  *)
    echo "usage: scripts/setup.sh play|test" >&2
    exit 2
    ;;
esac
