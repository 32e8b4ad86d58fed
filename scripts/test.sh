#!/usr/bin/env bash
# The one test command: installs what is missing, builds, then runs every test headless.
# Exits non-zero on any failure; the last line is CTest's summary.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

./scripts/bootstrap.sh || { echo "test.sh: bootstrap or build failed" >&2; exit 1; }

# The brief fuzz run, when clang is present.
if command -v clang++ >/dev/null 2>&1 && [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh 20 || { echo "test.sh: fuzzing found a problem" >&2; exit 1; }
fi

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
# A private session bus with an unlocked keyring, so the secure store works for real.
exec dbus-run-session -- bash -c '
  printf ci | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  keyring=$!
  sleep 1
  ctest --preset default -j2
  rc=$?
  kill $keyring 2>/dev/null
  exit $rc
'
