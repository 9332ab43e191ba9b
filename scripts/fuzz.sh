#!/usr/bin/env bash
# Fuzzes the Oracle-dialect tokenizer, parser and translator with libFuzzer
# (clang, AddressSanitizer, UndefinedBehaviorSanitizer) for a short while,
# starting from the replay corpus and the dictionary of words and edge values. Any crash, hang or leak fails the run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
build=${ALVOR_FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DALVOR_FUZZ=ON -DALVOR_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target oradb_sql_fuzz_translate
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/oradb_sql/fuzz_corpus/* "$work/"
"$build/bin/oradb_sql_fuzz_translate" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
  -dict=tests/oradb_sql/fuzz.dict \
  -print_final_stats=1 "$work"
