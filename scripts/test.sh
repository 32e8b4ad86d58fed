#!/usr/bin/env bash
# The one test command: installs what is missing, builds, then runs every test headless, the
# core tests a second time under the sanitizers. Exits non-zero on any failure; the last line is
# CTest's summary of the default build.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

./scripts/bootstrap.sh || { echo "test.sh: bootstrap or build failed" >&2; exit 1; }

# The brief fuzz run, when clang is present.
if command -v clang++ >/dev/null 2>&1 && [ -x scripts/fuzz.sh ]; then
  ./scripts/fuzz.sh 20 || { echo "test.sh: fuzzing found a problem" >&2; exit 1; }
fi

# The same tests again under AddressSanitizer, LeakSanitizer and UBSan, for the core library,
# the devserver and their tests only (the QML module would take CI past its time; README says
# which tests run where). TAMIRO_SKIP_ASAN=1 leaves this run out.
asan=0
if [ "${TAMIRO_SKIP_ASAN:-0}" != 1 ]; then
  asan=1
  { cmake --preset asan >/dev/null && cmake --build --preset asan-core; } ||
    { echo "test.sh: the sanitizer build failed" >&2; exit 1; }
fi

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
# A private session bus with an unlocked keyring, so the secure store works for real.
exec dbus-run-session -- env TAMIRO_ASAN="$asan" bash -c '
  printf ci | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  keyring=$!
  sleep 1
  rc=0
  if [ "$TAMIRO_ASAN" = 1 ]; then
    echo "test.sh: the core tests under the sanitizers"
    ctest --preset asan-core -j2 || rc=1
  fi
  ctest --preset default -j2 || rc=1
  kill $keyring 2>/dev/null
  exit $rc
'
