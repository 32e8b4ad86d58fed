#!/usr/bin/env bash
# Installs the Debian packages the build, tests and demo need (only the missing ones), then
# configures and builds. Usage: scripts/bootstrap.sh [--no-build] [preset]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

build=1
preset=default
for arg in "$@"; do
  case "$arg" in
    --no-build) build=0 ;;
    *) preset="$arg" ;;
  esac
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo_cmd=(sudo); else
    echo "bootstrap: need root or sudo to install packages" >&2; exit 1
  fi
fi

mapfile -t wanted < <(grep -vE '^\s*(#|$)' scripts/packages.txt)
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node.js (for the JavaScript Pusher client tests) may come from outside Debian; add it only if absent.
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The JavaScript Pusher client drives the devserver's protocol tests.
if [ ! -d tests/js/node_modules/pusher-js ] && [ -f tests/js/package.json ]; then
  (cd tests/js && npm ci --no-audit --no-fund --silent || npm install --no-audit --no-fund --silent) || \
    echo "bootstrap: npm install failed; JavaScript client tests will be skipped" >&2
fi

if [ "$build" -eq 1 ]; then
  cmake --preset "$preset"
  cmake --build --preset "$preset"
fi
