#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build -DTESSARO_BUILD_TESTS=ON
# The Windows sources must at least compile and link with the cross compiler.
"$ROOT/tools/check-windows.sh"
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$JOBS" --timeout 300
