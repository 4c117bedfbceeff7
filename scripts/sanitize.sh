#!/usr/bin/env bash
# Builds the project with sanitizers and runs the tests under them:
#   address  AddressSanitizer and UndefinedBehaviorSanitizer, every test (build-asan/)
#   thread   ThreadSanitizer, the tests of the threaded parts (build-tsan/)
# With no argument both run. Extra arguments go to ctest (-R PATTERN, -j N). Suppressions, for
# system libraries only, are in scripts/sanitizers/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh

kinds=("$@")
ctest_extra=()
if [ ${#kinds[@]} -gt 0 ] && [ "${kinds[0]}" != address ] && [ "${kinds[0]}" != thread ]; then
  echo "usage: scripts/sanitize.sh [address|thread] [ctest arguments]" >&2
  exit 2
fi
if [ ${#kinds[@]} -gt 0 ]; then
  ctest_extra=("${kinds[@]:1}")
  kinds=("${kinds[0]}")
else
  kinds=(address thread)
fi

jobs=${SANITIZE_JOBS:-$(nproc)}

# The test programs of the parts that run threads of their own: the task executor, the Windows
# stand-in's kernel objects and code pages, Q7Plugin and its wire, the renderer's server, the
# archive writer, the export's parallel packing and the sync engine's flush. SANITIZE_THREAD_TARGETS
# chooses fewer (CI).
thread_targets=(${SANITIZE_THREAD_TARGETS:-taskflow_tests platform_tests q7PluginTests q7RendererTests archive_tests
                export_unit_tests export_driver_tests sync_engine_tests})
# Tests that are not of those programs (CTest's placeholders of programs not built among them),
# and the 4 GiB archive, which takes minutes under TSan.
thread_excluded='^(Layering\.|UiText\.|TaskDialogBox\.WithoutTaskDialog|Fuzz\.|q7bench-|ZipWriter\.Zip64)|_NOT_BUILT$'

# Left out of the address run: RendererConnections.RunningOutOfFileDescriptorsIsWaitedOut uses up
# every file descriptor of the renderer on purpose, and UndefinedBehaviorSanitizer's vptr check then
# needs one of its own to read the process's memory map, fails and reports a false alarm. The normal
# suite and the thread run keep it.
address_excluded='^RendererConnections\.RunningOutOfFileDescriptorsIsWaitedOut$'

run_ctest() {
  local dir=$1; shift
  cd "$root/$dir"
  if [ -n "${DISPLAY:-}" ]; then
    ctest --output-on-failure -j"$jobs" "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$jobs" "$@"
  fi
}

for kind in "${kinds[@]}"; do
  case $kind in
  address)
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    cmake --build build-asan
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/sanitizers/ubsan.supp"
    export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
    run_ctest build-asan -E "$address_excluded" "${ctest_extra[@]}"
    ;;
  thread)
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    # -O1 with line tables: ThreadSanitizer finds the same races and names the same lines, and the
    # build takes about a third less time than -O2 -g.
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ7_UNITY_BUILD="${Q7_UNITY_BUILD:-OFF}" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
      -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
    # Only these programs are built, so only their tests are known to ctest.
    cmake --build build-tsan --target "${thread_targets[@]}"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/sanitizers/tsan.supp"
    run_ctest build-tsan -E "$thread_excluded" "${ctest_extra[@]}"
    ;;
  esac
done
