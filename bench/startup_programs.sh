# Sourced by the start-up scripts: the built program and the empty Qt window it is measured
# against, the window built from bench/empty_window.cpp when missing or older than its source.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TESSARO_BUILD_DIR:-$ROOT/build}"
PROGRAM="$BUILD_DIR/mercavo"
EMPTY="$BUILD_DIR/bench-empty-window"
[ -x "$PROGRAM" ] || { echo "build the program first (cmake --build $BUILD_DIR)" >&2; exit 1; }
if [ ! -x "$EMPTY" ] || [ "$ROOT/bench/empty_window.cpp" -nt "$EMPTY" ]; then
  # shellcheck disable=SC2046
  g++ -std=c++20 -O2 -fPIC -o "$EMPTY" "$ROOT/bench/empty_window.cpp" $(pkg-config --cflags --libs Qt6Widgets)
fi
