#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libwxgtk3.2-dev libgtk-3-dev libglib2.0-dev
  libspdlog-dev libfmt-dev nlohmann-json3-dev libboost-dev
  libtbb-dev libcurl4-openssl-dev zlib1g-dev libminizip-dev libdeflate-dev 7zip
  libassimp-dev assimp-testmodels libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openssl python3
  libssl-dev
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
