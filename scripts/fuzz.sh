#!/usr/bin/env bash
# Fuzzes the readers of outside input: scripts/fuzz.sh TARGET SECONDS [libFuzzer options]
#   TARGET: wire, control, package, scene, answers, update (fuzz/*Fuzz.cpp), several joined by
#   commas, or all (each in turn, SECONDS each).
# Builds build-fuzz/ with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer. Each run
# starts from the target's corpus in fuzz/corpus/fuzz_TARGET and keeps what it finds in
# build-fuzz/corpus/ (the repository's corpus is only read). A crash leaves its input in
# build-fuzz/crashes/ and fails the script: once the fault is fixed, add the input to
# fuzz/corpus/fuzz_TARGET, where the normal test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if [ $# -lt 2 ]; then
  echo "usage: scripts/fuzz.sh wire|control|package|scene|answers|update[,...]|all SECONDS [libFuzzer options]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
all=(wire control package scene answers update)
if [ "$target" = all ]; then
  targets=("${all[@]}")
else
  IFS=, read -r -a targets <<<"${target//fuzz_/}"
fi

bash scripts/setup.sh
# -O1: the sanitizers find the same faults, and the build takes about half the time of -O2.
flags="-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=None -DQ7_FUZZ=ON \
  -DQ7_UNITY_BUILD="${Q7_UNITY_BUILD:-OFF}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/crashes
status=0
for name in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$name"
  log="build-fuzz/fuzz_$name.log"
  echo "fuzz_$name: ${seconds} s"
  # Q7Plugin logs every answer it refuses on standard error: the fuzzer keeps its own output and the
  # sanitizers' reports, and drops the target's.
  quiet=()
  [ "$name" = answers ] && quiet=(-close_fd_mask=2)
  if ! "build-fuzz/bin/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      "${quiet[@]}" -artifact_prefix="$root/build-fuzz/crashes/$name-" "$@" "build-fuzz/corpus/$name" \
      "fuzz/corpus/fuzz_$name" >"$log" 2>&1; then
    status=1
    tail -n 60 "$log"
    echo "fuzz_$name: CRASHED; the input is in build-fuzz/crashes/"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "fuzz_$name: ${runs:-0} executions, corpus $(ls "build-fuzz/corpus/$name" | wc -l) inputs"
done
exit $status
