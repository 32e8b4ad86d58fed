#!/usr/bin/env bash
# Runs a command inside the current (private) session bus with an unlocked keyring of its own.
# Usage: with-keyring.sh <scratch dir for the keyring> <command> [arguments]
# The keyring's files go to the scratch directory, never to the user's own keyrings, and its
# password is random and forgotten: what the command stores lasts as long as this run.
set -uo pipefail
keyring_home="$1"; shift
keyring=""
if command -v gnome-keyring-daemon >/dev/null 2>&1; then
  password="$(head -c 24 /dev/urandom | base64)"
  printf '%s' "$password" | XDG_DATA_HOME="$keyring_home" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  keyring=$!
  unset password
  # The secret service answers once the daemon has claimed its name on the bus.
  for _ in $(seq 1 50); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'; then
      break
    fi
    sleep 0.1
  done
fi
"$@"
status=$?
if [ -n "$keyring" ]; then kill "$keyring" 2>/dev/null; wait "$keyring" 2>/dev/null; fi
exit "$status"
