#!/usr/bin/env bash
# Shared set-up of the run and test commands: install what is missing, configure, build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TESSARO_BUILD_DIR:-$ROOT/build}"
# Parallel jobs of the build and of ctest; a shared machine sets fewer.
JOBS="${TESSARO_JOBS:-$(nproc)}"
[[ "$JOBS" =~ ^[1-9][0-9]*$ ]] || { echo "TESSARO_JOBS must be a positive number, not '$JOBS'" >&2; exit 1; }

# Debian 12 packages. The -dev packages are what the find_package and pkg_check_modules calls of the
# build need, also through Qt's own config files: Qt6Charts needs Qt6OpenGL(Widgets), which Debian's
# qt6-charts-dev does not pull in; Qt6Gui looks for XKB and reports it missing otherwise.
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  # The test command checks that every source file keeps the repository's format.
  clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-websockets-dev qt6-charts-dev
  qt6-connectivity-dev qt6-httpserver-dev libqt6opengl6-dev libxkbcommon-dev
  qcoro-qt6-dev nlohmann-json3-dev libssl-dev libboost-dev libqrencode-dev
  # Qt's own texts (file dialog, calendars, context menus) in the Chinese languages.
  qt6-translations-l10n
  libicu-dev libprotobuf-dev protobuf-compiler libsecret-1-dev
  # The Linux program starts fontconfig's reading before Qt's.
  libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # Loaded at run time, no headers needed: the print spooler's libcups.
  libcups2
  fonts-noto-cjk fonts-lxgw-wenkai
  # The formatting tests switch the C numeric locale to one with a decimal comma; the presence
  # tests make their TLS certificate with the openssl command.
  locales openssl
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
)
LOCALES=(de_DE.UTF-8)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

locale_present() {
  # locale -a spells the charset in lower case without the dash (de_DE.utf8).
  local want
  want="$(echo "${1/UTF-8/utf8}" | tr '[:upper:]' '[:lower:]')"
  locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qxF "$want"
}

generate_missing_locales() {
  local missing=() l
  for l in "${LOCALES[@]}"; do
    locale_present "$l" || missing+=("$l")
  done
  ((${#missing[@]})) || return 0
  echo "Generating locales: ${missing[*]}"
  # locale-gen rebuilds every locale named in locale.gen and drops the rest, so each one is named there.
  for l in "${missing[@]}"; do
    if ! grep -qE "^[[:space:]]*${l//./\\.}[[:space:]]+UTF-8" /etc/locale.gen 2>/dev/null; then
      if grep -qE "^#[[:space:]]*${l//./\\.}[[:space:]]+UTF-8" /etc/locale.gen 2>/dev/null; then
        as_root sed -i -E "s/^#[[:space:]]*(${l//./\\.}[[:space:]]+UTF-8)/\1/" /etc/locale.gen
      else
        echo "$l UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
      fi
    fi
  done
  as_root locale-gen
  for l in "${missing[@]}"; do
    locale_present "$l" || { echo "Locale $l could not be generated" >&2; exit 1; }
  done
}

install_missing() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  generate_missing_locales
}

build() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$BUILD_DIR" --parallel "$JOBS"
}
