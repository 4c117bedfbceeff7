#!/usr/bin/env bash
# CI's sanitizer and fuzz steps, run by scripts/test.sh when CI=true: the tests of the threaded
# parts under ThreadSanitizer, then each fuzz target for a few seconds from its corpus. The full
# runs are scripts/sanitize.sh (every test under AddressSanitizer and UndefinedBehaviorSanitizer,
# every threaded test program under ThreadSanitizer) and scripts/fuzz.sh all SECONDS.
set -euo pipefail
cd "$(dirname "$0")/.."
SANITIZE_THREAD_TARGETS="${SANITIZE_THREAD_TARGETS:-taskflow_tests platform_tests q7PluginTests q7RendererTests}" \
  bash scripts/sanitize.sh thread
bash scripts/fuzz.sh all "${FUZZ_SECONDS:-5}"
