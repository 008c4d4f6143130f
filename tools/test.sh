#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
#
#   tools/test.sh             the ordinary run (what CI runs)
#   tools/test.sh --sanitize  the suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#                             (RelWithDebInfo) in build-asan, run so that any report fails its test;
#                             not part of CI: a full build without cache hits takes long
set -euo pipefail
SANITIZE=0
case "${1:-}" in
  "") ;;
  --sanitize) SANITIZE=1 ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac
if ((SANITIZE)); then
  export TESSARO_BUILD_DIR="${TESSARO_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-asan}"
fi
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
if ((SANITIZE)); then
  SAN_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  # The later build type wins over the one common.sh passes first.
  build -DTESSARO_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$SAN_FLAGS" -DCMAKE_C_FLAGS="$SAN_FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DTESSARO_TEST_TIMEOUT=900
  # Every report ends its process with a failure, so CTest names the test that caused it.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1:strict_init_order=1:check_initialization_order=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  cd "$BUILD_DIR"
  # Instrumented tests run several times slower: the build gave each test a longer bound.
  ctest --output-on-failure --parallel "$JOBS"
  exit 0
fi
# A drifted file fails here, before the long build: run tools/format.sh and commit the result.
"$ROOT/tools/format.sh" --check
# A warning anywhere in the tree fails the build, as an error would; the benchmarks are built
# (not run) so that theirs do too.
build -DTESSARO_BUILD_TESTS=ON -DTESSARO_BUILD_BENCH=ON -DTESSARO_WARNINGS_AS_ERRORS=ON
# The Windows sources must at least compile and link with the cross compiler.
"$ROOT/tools/check-windows.sh"
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$JOBS" --timeout 300
