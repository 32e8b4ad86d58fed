#!/usr/bin/env bash
# The main command: installs what is missing (scripts/bootstrap.sh), builds the client, the
# sign-in window and the devserver, starts tamiro-devserver with the demo data on a free
# loopback port, runs the client against it, and stops the server when the client ends.
# Sign in as e.g. hina.sato@example.jp (two tenants); devserver/README.md lists every demo user.
# Usage: scripts/demo.sh [arguments for tamiro]
#   TAMIRO_BUILD_DIR=<dir>  build and run from that build directory (default: build/, the
#                           "default" preset)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display; run it in a desktop session (or under xvfb-run -a -s '-screen 0 1600x1000x24')" >&2
  exit 1
fi

./scripts/bootstrap.sh --no-build

build_dir="${TAMIRO_BUILD_DIR:-build}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  if [ "$build_dir" = build ]; then
    cmake --preset default
  else
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
fi
# Only what the demo runs; scripts/test.sh builds the rest.
cmake --build "$build_dir" --target tamiro tamiro-auth tamiro-devserver

server_bin="$build_dir/bin/tamiro-devserver"
client_bin="$build_dir/bin/tamiro"
for bin in "$server_bin" "$client_bin" "$build_dir/bin/tamiro-auth"; do
  if [ ! -x "$bin" ]; then
    echo "demo: $bin was not built" >&2
    exit 1
  fi
done

# Chromium's sandbox refuses to run as root; the sign-in window needs it off then.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

log="$(mktemp -t tamiro-devserver.XXXXXX.log)"
# A free port of the server's choosing: a devserver already running elsewhere is no obstacle.
"$server_bin" --port 0 --seed demo >"$log" 2>&1 &
server_pid=$!
stop_server() {
  if kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    echo "demo: tamiro-devserver stopped"
  fi
  rm -f "$log"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

# Wait for its "listening" line (or its early death).
origin=""
for _ in $(seq 1 300); do
  origin="$(sed -n 's|^tamiro-devserver listening on \(http://[^ ]*\)$|\1|p' "$log" | head -n 1)"
  if [ -n "$origin" ]; then break; fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "demo: tamiro-devserver did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$origin" ]; then
  echo "demo: tamiro-devserver did not report its address" >&2
  exit 1
fi
echo "demo: tamiro-devserver listening on $origin"
echo "demo: sign in as hina.sato@example.jp (two tenants) or ren.tanaka@example.jp (one)"

# Without a desktop session bus (e.g. under xvfb-run) D-Bus would autolaunch one, with a
# keyring, that outlive the demo and stop the sign-in at a password prompt. Give the client a
# private bus instead, with a keyring of its own for this run only: it lives in a scratch
# directory (removed at the end) and is unlocked with a random password, so nothing asks and
# no secret outlives the run.
run_client=("$client_bin")
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null 2>&1; then
  keyring_home="$(mktemp -d -t tamiro-demo-keyring.XXXXXX)"
  chmod 700 "$keyring_home"
  trap 'stop_server; rm -rf "$keyring_home"' EXIT
  run_client=(dbus-run-session -- "$here/scripts/with-keyring.sh" "$keyring_home" "$client_bin")
fi
# The client (and its sign-in window) talk to this server only.
set +e
TAMIRO_DEV_SERVICE_ORIGIN="$origin" "${run_client[@]}" "$@"
status=$?
set -e
exit "$status"
