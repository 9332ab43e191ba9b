#!/usr/bin/env bash
# Builds the project with the sanitizers into build-asan/ (reused between
# runs) and runs every test through CTest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${ALVOR_TEST_BUILD:-build-asan}
# A compiler cache, where the machine has one, makes a rebuild of a fresh
# clone quick; without one the build is the same.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DALVOR_SANITIZE=ON -DALVOR_TESTS=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j2
# The printer tests print on a CUPS queue that writes PDF files.
bash scripts/cups_queue.sh
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" -j2 --output-on-failure --timeout 300
