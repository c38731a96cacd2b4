#!/usr/bin/env bash
# Runs a command inside a private D-Bus session that has an unlocked GNOME
# Keyring answering as the Secret Service, so tests meet a real one. Without
# dbus-run-session or gnome-keyring-daemon the command runs as it is.
set -euo pipefail
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  exec "$@"
fi
if [ -z "${FERROWICK_IN_KEYRING_SESSION:-}" ]; then
  export FERROWICK_IN_KEYRING_SESSION=1
  keyring_home=$(mktemp -d)
  trap 'rm -rf "$keyring_home"' EXIT
  XDG_DATA_HOME="$keyring_home" dbus-run-session -- "$0" "$@"
  exit $?
fi
# Inside the session: start the keyring with an empty password, unlocked.
echo -n "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
"$@"
