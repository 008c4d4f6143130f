#!/usr/bin/env bash
# Cross-compiles the Windows-only sources with mingw-w64: every *_win32.cpp of the tree, and the
# Windows program (its sources, resources and manifest), linked against import libraries of the
# engine host and the plugin libraries. Any compile or link failure fails the script.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${TESSARO_WINDOWS_CHECK_DIR:-${TESSARO_BUILD_DIR:-$ROOT/build}/windows-check}"
CXX=x86_64-w64-mingw32-g++
WINDRES=x86_64-w64-mingw32-windres
DLLTOOL=x86_64-w64-mingw32-dlltool
for tool in "$CXX" "$WINDRES" "$DLLTOOL"; do
  command -v "$tool" >/dev/null || { echo "check-windows: $tool is missing (g++-mingw-w64-x86-64, binutils-mingw-w64-x86-64)" >&2; exit 1; }
done

rm -rf "$OUT"
mkdir -p "$OUT/obj"
FLAGS=(-std=c++20 -O0 -Wall -Wextra -Wno-unused-parameter -Werror -DUNICODE -D_UNICODE -I"$ROOT/src")

# 1. Every Windows-only unit compiles. Units of the application library include Qt: they are
#    compiled against the Qt headers of this machine (Qt's headers serve every platform); only
#    the program is linked below, since no Windows build of Qt is here to link them against.
QT_INCLUDE="$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)"
QT_FLAGS=(-I"$QT_INCLUDE")
for module in QtCore QtGui QtWidgets QtNetwork; do QT_FLAGS+=(-I"$QT_INCLUDE/$module"); done
status=0
while IFS= read -r -d '' file; do
  rel="${file#"$ROOT"/}"
  obj="$OUT/obj/$(echo "$rel" | tr '/' '_').o"
  extra=()
  [[ "$rel" == src/runner/* ]] || extra=("${QT_FLAGS[@]}")
  if ! "$CXX" "${FLAGS[@]}" "${extra[@]}" -c "$file" -o "$obj" 2>"$obj.log"; then
    echo "check-windows: $rel does not compile:" >&2; cat "$obj.log" >&2; status=1
  fi
done < <(find "$ROOT/src" -name '*_win32.cpp' -print0 | sort -z)
[ "$status" -eq 0 ] || exit 1

# 2. The Windows program: its own units, the portable ones it shares with Linux, its resources.
RUNNER_SOURCES=(
  src/runner/runner_utils.cpp
  src/runner/engine_project.cpp
  src/runner/plugins/register_plugins.cpp
)
RUNNER_OBJECTS=()
for src in "${RUNNER_SOURCES[@]}"; do
  obj="$OUT/obj/runner_$(basename "$src" .cpp).o"
  "$CXX" "${FLAGS[@]}" -c "$ROOT/$src" -o "$obj"
  RUNNER_OBJECTS+=("$obj")
done
for obj in "$OUT"/obj/src_runner_*_win32.cpp.o; do RUNNER_OBJECTS+=("$obj"); done
"$WINDRES" -I"$ROOT/src/runner/win32" "$ROOT/src/runner/win32/runner.rc" -O coff -o "$OUT/obj/runner_rc.o"

# Import libraries of the platform libraries the program links at load time.
{
  echo "LIBRARY engine_host.dll"
  echo "EXPORTS"
  grep -oE 'EngineHost[A-Za-z]+\(' "$ROOT/src/runner/engine/engine_host.h" | tr -d '(' | sort -u
} > "$OUT/engine_host.def"
{
  echo "LIBRARY native_plugins.dll"
  echo "EXPORTS"
  grep -oE '[A-Za-z]+PluginRegisterWithRegistrar' "$ROOT/src/runner/plugins/native_plugins.h" | sort -u
} > "$OUT/native_plugins.def"
"$DLLTOOL" -d "$OUT/engine_host.def" -l "$OUT/libengine_host.a"
"$DLLTOOL" -d "$OUT/native_plugins.def" -l "$OUT/libnative_plugins.a"

"$CXX" -municode -mwindows -static -o "$OUT/mercavo.exe" "${RUNNER_OBJECTS[@]}" "$OUT/obj/runner_rc.o" \
  -L"$OUT" -lengine_host -lnative_plugins -ldwmapi -lole32 -lshell32 -luser32 -ladvapi32
echo "check-windows: Windows sources compile; mercavo.exe links"
