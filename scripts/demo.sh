#!/usr/bin/env bash
# The main command: installs what is missing and builds (scripts/bootstrap.sh), starts
# tamiro-devserver with the demo data on loopback port 8787, runs the client against it, and
# stops the server when the client ends. Sign in as e.g. hina.sato@example.jp (two tenants);
# devserver/README.md lists every demo user.
# Usage: scripts/demo.sh [arguments for tamiro]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

./scripts/bootstrap.sh

find_binary() {
  local name="$1" path="build/bin/$1"
  if [ ! -x "$path" ]; then
    path="$(find build -type f -name "$name" -perm -u+x 2>/dev/null | head -n 1)"
  fi
  if [ -z "$path" ] || [ ! -x "$path" ]; then
    echo "demo: $name was not built" >&2
    exit 1
  fi
  echo "$path"
}
server_bin="$(find_binary tamiro-devserver)"
client_bin="$(find_binary tamiro)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display; run it in a desktop session (or under xvfb-run -a)" >&2
  exit 1
fi
# Chromium's sandbox refuses to run as root; the sign-in window needs it off then.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

log="$(mktemp -t tamiro-devserver.XXXXXX.log)"
"$server_bin" --port 8787 --seed demo >"$log" 2>&1 &
server_pid=$!
stop_server() {
  if kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap stop_server EXIT INT TERM

# Wait for its "listening" line (or its early death, e.g. the port is taken).
for _ in $(seq 1 100); do
  if grep -q '^tamiro-devserver listening on ' "$log"; then break; fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "demo: tamiro-devserver did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^tamiro-devserver listening on ' "$log"; then
  echo "demo: tamiro-devserver did not report its address" >&2
  exit 1
fi
echo "demo: $(grep '^tamiro-devserver listening on ' "$log")"
echo "demo: sign in as hina.sato@example.jp (two tenants) or ren.tanaka@example.jp (one)"

set +e
"$client_bin" "$@"
status=$?
set -e
exit "$status"
