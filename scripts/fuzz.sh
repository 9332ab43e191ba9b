#!/usr/bin/env bash
# Fuzzes the Oracle-dialect statement compiler with libFuzzer (clang,
# AddressSanitizer, UndefinedBehaviorSanitizer) for a short while, the given
# seconds split between two targets: the tokenizer, parser and translator on
# their own, then what the translator accepts executed on a small database
# with the runtime functions. Both start from the replay corpus and the
# dictionary of words and edge values. Any crash, hang or leak fails the run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
build=${ALVOR_FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DALVOR_FUZZ=ON -DALVOR_TESTS=ON >/dev/null
cmake --build "$build" -j2 --target oradb_sql_fuzz_translate oradb_sql_fuzz_execute
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
translate_seconds=$(( (seconds + 1) / 2 ))
execute_seconds=$(( seconds - translate_seconds > 0 ? seconds - translate_seconds : 1 ))
for target in translate execute; do
  mkdir "$work/$target"
  cp tests/oradb_sql/fuzz_corpus/* "$work/$target/"
  budget=$translate_seconds
  [[ $target == execute ]] && budget=$execute_seconds
  echo "fuzzing the $target target for ${budget}s"
  "$build/bin/oradb_sql_fuzz_$target" -max_total_time="$budget" -timeout=10 -max_len=4096 \
    -dict=tests/oradb_sql/fuzz.dict \
    -print_final_stats=1 "$work/$target"
done
