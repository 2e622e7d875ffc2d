#!/bin/bash
# Builds a debug tree with address and undefined-behaviour sanitizers into
# build-asan/ and runs every test in it (fuzz targets excluded: they carry
# their own instrumentation). Slower than run-tests.sh; for development.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFLUV_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
# Leak checking is opt-in (FLUV_DETECT_LEAKS=1): its tracer now and then
# crashes while the embedded engine's threads wind down at exit.
export ASAN_OPTIONS="detect_leaks=${FLUV_DETECT_LEAKS:-0}:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-asan
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 1200 -E fuzz
