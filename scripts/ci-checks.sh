#!/usr/bin/env bash
# CI's sanitizer and fuzz steps, run by scripts/test.sh when CI=true: the tests of the threaded
# parts under ThreadSanitizer, then each fuzz target for a few seconds from its corpus. The full
# runs are scripts/sanitize.sh (every test under AddressSanitizer and UndefinedBehaviorSanitizer,
# every threaded test program under ThreadSanitizer) and scripts/fuzz.sh all SECONDS.
set -euo pipefail
cd "$(dirname "$0")/.."
# The Windows stand-in's tests (platform_tests) take about five minutes under TSan on two cores:
# they run in the full script only.
SANITIZE_THREAD_TARGETS="${SANITIZE_THREAD_TARGETS:-taskflow_tests q7PluginTests q7RendererTests}" \
  bash scripts/sanitize.sh thread
# The scene reader is fuzzed by scripts/fuzz.sh only: clang 14 does not yet build the host's
# document library (a lambda there captures a structured binding); its corpus is replayed by the
# suite.
bash scripts/fuzz.sh wire,control,package "${FUZZ_SECONDS:-5}"
