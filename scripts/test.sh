#!/usr/bin/env bash
# Sets up, builds for Rhino 8, 7 and 6 (scripts/variants.sh) and runs the tests of the three:
# build/ runs every test. build-r7/ and build-r6/ hold only the test programs compiled for their version (the
# plug-in, the host that runs it and their tests); the programs of the stand-in platform, the
# host's libraries and the renderer are the same in every build and run once, in build/.
# Q7_TEST_BUILDS chooses fewer ("build" runs only build/'s).
# Windows need a display: without one the tests run under Xvfb.
# A test runs once: one that fails counts as failed (the tests wait for events, never for time).
# In CI (CI=true) the sanitizer and fuzz steps follow (scripts/ci-checks.sh).
# Each step prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { # name command...
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

# CI compiles all three builds at -O1 with line tables only: a heavy test file takes about 40 % less
# time than at -O2 -g (the sanitizer builds test at -O1 too). With the same flags in all three, the
# builds for Rhino 7 and 6 take from ccache every file that compiles alike for Rhino 8. CI also
# compiles each target's sources in batches (unity builds), which parses the shared headers once a
# batch: a build from nothing takes about half the time.
if [ "${CI:-}" = true ]; then
  export MAIN_FLAGS="${MAIN_FLAGS:--O1 -g1}" VARIANT_FLAGS="${VARIANT_FLAGS:--O1 -g1}"
  export Q7_UNITY_BUILD="${Q7_UNITY_BUILD:-ON}"
fi
step setup bash scripts/setup.sh
step build bash scripts/variants.sh build
Q7_TEST_BUILDS="${Q7_TEST_BUILDS:-build build-r7 build-r6}" step tests bash scripts/variants.sh test --output-on-failure -j"$(nproc)"
if [ "${CI:-}" = true ]; then
  step ci-checks bash scripts/ci-checks.sh
fi
