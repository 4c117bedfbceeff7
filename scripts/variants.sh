#!/usr/bin/env bash
# Builds and tests the plug-in for every Rhino version: build/ for Rhino 8, build-r7 and build-r6
# beside it. build/ compiles everything; the other two reuse its stand-in platform, host libraries
# and renderer (cmake/SharedBuild.cmake) and compile only the plug-in and the tests that depend on
# the version.
#
#   bash scripts/variants.sh build                  configure and build the three
#   bash scripts/variants.sh test [ctest args...]   run each build's tests, one build after the other
#   bash scripts/variants.sh                        both
#
# Q7_TEST_BUILDS names the builds whose tests run (default: "build build-r7 build-r6").
# CMAKE_BUILD_PARALLEL_LEVEL (default: the processor count) is the number of jobs the builds share.
# The tests run under Xvfb when there is no display. Set up the packages first (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
build_type="${BUILD_TYPE:-RelWithDebInfo}"
variants=(7 6)

configure() { # folder version [cmake arguments...]
  local folder=$1 version=$2
  shift 2
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DQ7_RHINO_VERSION="$version" "$@" >/dev/null
}

build_variants() {
  configure build 8 -DQ7_SHARED_BUILD=
  # What the other versions reuse comes first; then the rest of build/ and the two other builds
  # share the processors.
  cmake --build build --target q7_shared -- -j"$jobs"
  for v in "${variants[@]}"; do
    configure "build-r$v" "$v" -DQ7_SHARED_BUILD="$PWD/build"
  done
  local split=$(( (jobs + 2) / 3 ))
  local pids=() names=() failed=0
  cmake --build build -- -j"$split" & pids+=($!); names+=(build)
  for v in "${variants[@]}"; do
    cmake --build "build-r$v" -- -j"$split" & pids+=($!); names+=("build-r$v")
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "variants: ${names[$i]} failed to build" >&2
      failed=1
    fi
  done
  return $failed
}

test_variants() { # ctest arguments
  local args=("$@") failed=0
  [ ${#args[@]} -gt 0 ] || args=(--output-on-failure -j"$(nproc)")
  local x=()
  [ -n "${DISPLAY:-}" ] || x=(xvfb-run -a -s "-screen 0 1280x1024x24")
  local folders
  read -r -a folders <<< "${Q7_TEST_BUILDS:-build ${variants[*]/#/build-r}}"
  for folder in "${folders[@]}"; do
    echo "== tests of $folder"
    if ! (cd "$folder" && "${x[@]}" ctest "${args[@]}"); then
      echo "variants: tests of $folder failed" >&2
      failed=1
    fi
  done
  return $failed
}

case "${1:-all}" in
  build) build_variants ;;
  test) shift; test_variants "$@" ;;
  all) build_variants && test_variants ;;
  *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac
