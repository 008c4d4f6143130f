#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. When the deployment settings
# name no business server, a local demo server is started and the program is pointed at it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
exec "$ROOT/tools/start.sh" "$@"
