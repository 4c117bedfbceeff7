#!/usr/bin/env bash
# Builds and tests the plug-in for every Rhino version: build/ for Rhino 8, build-r7 and build-r6
# beside it. build/ compiles everything; the other two reuse its stand-in platform, host libraries
# and renderer (cmake/SharedBuild.cmake) and compile only the plug-in and the tests that depend on
# the version. Those two are compiled with line tables only, not full debug information
# (VARIANT_FLAGS, default "-O2 -g1": the same code as build/'s), which takes a heavy test file
# about 40 % less time. MAIN_FLAGS, when set, replaces the optimisation and debug flags of build/
# (CI sets "-O1 -g1" for all three); with the same flags in all three, ccache compiles once each
# file that does not depend on the version (see the top-level CMakeLists.txt). Q7_UNITY_BUILD=ON
# (CI sets it) compiles each target's sources in batches, in all three builds.
#
#   bash scripts/variants.sh build                  configure and build the three
#   bash scripts/variants.sh test [ctest args...]   run each build's tests, one build after the other
#   bash scripts/variants.sh                        both
#
# Q7_TEST_BUILDS names the builds whose tests run (default: "build build-r7 build-r6"). Each build
# runs the tests of the programs it compiled; a build in which CTest finds no test fails.
# CMAKE_BUILD_PARALLEL_LEVEL (default: the processor count) is the number of jobs: build/ takes them
# all, then the two other builds share them.
# The tests run under Xvfb when there is no display. Set up the packages first (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
build_type="${BUILD_TYPE:-RelWithDebInfo}"
variant_flags="${VARIANT_FLAGS:--O2 -g1}"
main_flags="${MAIN_FLAGS:-}"
variants=(7 6)

configure() { # folder version [cmake arguments...]
  local folder=$1 version=$2
  shift 2
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DQ7_RHINO_VERSION="$version" \
    -DQ7_UNITY_BUILD="${Q7_UNITY_BUILD:-OFF}" "$@" >/dev/null
}

flags_of() { # optimisation and debug flags, or nothing for the build type's own
  [ -n "$1" ] && [ "$build_type" != Debug ] || return 0
  echo "-DCMAKE_C_FLAGS_${build_type^^}=$1 -DNDEBUG"
  echo "-DCMAKE_CXX_FLAGS_${build_type^^}=$1 -DNDEBUG"
}

build_variants() {
  local main=() flags=()
  mapfile -t main < <(flags_of "$main_flags")
  mapfile -t flags < <(flags_of "$variant_flags")
  # Unset, build/ goes back to the build type's own flags.
  [ ${#main[@]} -gt 0 ] || main=(-UCMAKE_C_FLAGS_"${build_type^^}" -UCMAKE_CXX_FLAGS_"${build_type^^}")
  configure build 8 -DQ7_SHARED_BUILD= "${main[@]}"
  # build/ first, with every job: the others reuse part of it.
  cmake --build build -- -j"$jobs"
  # Then the two others side by side, of the same size, so that they end together.
  for v in "${variants[@]}"; do
    configure "build-r$v" "$v" -DQ7_SHARED_BUILD="$PWD/build" "${flags[@]}"
  done
  local split=$(( jobs / 2 > 0 ? jobs / 2 : 1 ))
  local pids=() names=() failed=0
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
    local start=$SECONDS
    if ! (cd "$folder" && "${x[@]}" ctest --no-tests=error "${args[@]}"); then
      echo "variants: tests of $folder failed" >&2
      failed=1
    fi
    echo "== tests of $folder: $((SECONDS - start)) s"
  done
  return $failed
}

case "${1:-all}" in
  build) build_variants ;;
  test) shift; test_variants "$@" ;;
  all) build_variants && test_variants ;;
  *) echo "usage: $0 [build|test]" >&2; exit 2 ;;
esac
