# Sourced by the start-up scripts: the built program, the empty Qt window it is measured against,
# and the window with only the login page's texts (the floor under the program), each window built
# from its source in bench/ when missing or older than it or the report they share.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TESSARO_BUILD_DIR:-$ROOT/build}"
PROGRAM="$BUILD_DIR/mercavo"
EMPTY="$BUILD_DIR/bench-empty-window"
TEXTS="$BUILD_DIR/bench-login-texts-window"
[ -x "$PROGRAM" ] || { echo "build the program first (cmake --build $BUILD_DIR)" >&2; exit 1; }
buildWindow() {
  if [ ! -x "$1" ] || [ "$2" -nt "$1" ] || [ "$ROOT/bench/window_report.h" -nt "$1" ]; then
    # shellcheck disable=SC2046
    g++ -std=c++20 -O2 -fPIC -o "$1" "$2" $(pkg-config --cflags --libs Qt6Widgets)
  fi
}
buildWindow "$EMPTY" "$ROOT/bench/empty_window.cpp"
buildWindow "$TEXTS" "$ROOT/bench/login_texts_window.cpp"
