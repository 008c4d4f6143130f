#!/usr/bin/env bash
# Starts the built program. When the deployment settings name no business server, a local demo
# server is started on a free port first, the program is pointed at it through TESSARO_* variables,
# and the server is stopped when the program exits.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TESSARO_BUILD_DIR:-$ROOT/build}"

# The same places the program reads its settings from, in its order.
business_server_configured() {
  [ -n "${TESSARO_BUSINESS_SERVER_BASE:-}" ] && return 0
  local f
  for f in "$BUILD_DIR/tessaro.json" "${XDG_CONFIG_HOME:-$HOME/.config}/tessaro/tessaro.json" "${TESSARO_CONFIG:-}"; do
    if [ -n "$f" ] && [ -f "$f" ] && grep -Eq '"businessServerBase"[[:space:]]*:[[:space:]]*"[^"[:space:]]+' "$f"; then
      return 0
    fi
  done
  return 1
}

if business_server_configured; then
  exec "$BUILD_DIR/mercavo" "$@"
fi

DEMO="$BUILD_DIR/demo-server"
if [ ! -x "$DEMO" ]; then
  echo "No business server is configured and $DEMO is missing; build the project first (tools/run.sh)." >&2
  exit 1
fi

# The demo is also a network printer on a fixed port, so the printer page can be tried; a port that
# is taken only costs the printer. TESSARO_DEMO_PRINTER=<port> moves it, "off" drops it.
printer_args=()
printer_port="${TESSARO_DEMO_PRINTER:-19100}"
if [ "$printer_port" != "off" ]; then
  printer_args=(--printer "$printer_port" --printer-dir "$BUILD_DIR/demo-printer")
fi

work="$(mktemp -d)"
"$DEMO" --port "${TESSARO_DEMO_PORT:-0}" --port-file "$work/port" --sms-tls "$work/tls" "${printer_args[@]}" \
  >"$work/log" 2>&1 &
demo_pid=$!
tail_pid=""
cleanup() {
  kill "$demo_pid" 2>/dev/null || true
  wait "$demo_pid" 2>/dev/null || true
  if [ -n "$tail_pid" ]; then
    wait "$tail_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 100); do
  [ -s "$work/port" ] && break
  if ! kill -0 "$demo_pid" 2>/dev/null; then
    echo "The demo server did not start:" >&2
    cat "$work/log" >&2
    exit 1
  fi
  sleep 0.1
done
# The first line is the business port, the second the TLS port of the SMS services.
port="$(sed -n 1p "$work/port" | tr -dc '0-9')"
sms_port="$(sed -n 2p "$work/port" | tr -dc '0-9')"
if [ -z "$port" ] || [ -z "$sms_port" ]; then
  echo "The demo server did not report its ports." >&2
  exit 1
fi

# The demo's app id and signing secret come from its own data; only well-formed lines are taken.
while IFS='=' read -r key value; do
  if [[ "$key" =~ ^TESSARO_(API_APP_ID|SIGN_SECRET)$ && "$value" =~ ^[0-9a-f]{32}$ ]]; then
    export "$key=$value"
  elif [[ "$key" == TESSARO_OBJECT_STORAGE_HOST_SUFFIX && "$value" =~ ^(\.[a-z0-9-]+)+$ ]]; then
    export "$key=$value"
  fi
done < <("$DEMO" --print-env)
export TESSARO_BUSINESS_SERVER_BASE="http://127.0.0.1:$port"
# The SMS services speak only https; the program trusts the demo's own certificate for that host.
export TESSARO_SMS_SERVER_BASE="https://localhost:$sms_port/prod-api"
export TESSARO_SMS_SERVER_CERTIFICATE="$work/tls/sms-server.crt"
# The member binding of the completion page asks the demo server too.
export TESSARO_WECHAT_QR_CALLBACK_BASE="http://127.0.0.1:$port"
# The demo has no customer service of its own: the button opens the demo server's placeholder page.
export TESSARO_CUSTOMER_SERVICE_URL="${TESSARO_CUSTOMER_SERVICE_URL:-http://127.0.0.1:$port/customer-service}"
# The Me pages: the demo serves a help page and the online mall's pictures; About shows demo contacts.
export TESSARO_HELP_PAGE_URL="${TESSARO_HELP_PAGE_URL:-http://127.0.0.1:$port/app/help.html}"
export TESSARO_MALL_IMAGE_BASE="${TESSARO_MALL_IMAGE_BASE:-http://127.0.0.1:$port/appimage}"
export TESSARO_OFFICIAL_ACCOUNT_NAME="${TESSARO_OFFICIAL_ACCOUNT_NAME:-Tessaro 演示}"
export TESSARO_SERVICE_WECHAT_ID="${TESSARO_SERVICE_WECHAT_ID:-tessaro-demo}"
export TESSARO_SERVICE_PHONE="${TESSARO_SERVICE_PHONE:-400-000-0000}"

echo "No business server is configured: using the local demo server at $TESSARO_BUSINESS_SERVER_BASE."
echo "Sign in with one of these demo accounts (or press \"Try demo\"):"
grep -E '^  ' "$work/log" || true
grep -E '^demo-server: (printer|no printer)' "$work/log" || true
# Printed jobs are reported as they arrive, until the demo server ends.
if [ ${#printer_args[@]} -gt 0 ]; then
  tail -n +1 -F --pid="$demo_pid" "$work/log" 2>/dev/null | grep --line-buffered '^demo-server: printer job' &
  tail_pid=$!
fi
"$BUILD_DIR/mercavo" "$@"
