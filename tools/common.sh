#!/usr/bin/env bash
# Shared set-up of the run and test commands: install what is missing, configure, build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TESSARO_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-websockets-dev qt6-charts-dev
  qt6-connectivity-dev qt6-httpserver-dev libqt6opengl6-dev
  qcoro-qt6-dev nlohmann-json3-dev libssl-dev libboost-dev libqrencode-dev
  libprotobuf-dev protobuf-compiler libsecret-1-dev libcups2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonts-lxgw-wenkai
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() {
  local jobs
  jobs="$(nproc)"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$BUILD_DIR" --parallel "$jobs"
}
