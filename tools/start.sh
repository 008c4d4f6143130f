#!/usr/bin/env bash
# Starts the built program; without a configured business server, against the local demo server.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TESSARO_BUILD_DIR:-$ROOT/build}"
exec "$BUILD_DIR/mercavo" "$@"
