#!/usr/bin/env bash
# Starts the window with the sample source site and the demo blog on
# loopback, after installing what is needed and building. It first checks
# that Qt has somewhere to show the window, so a machine without one is told
# at once, before any install or build.
set -euo pipefail
cd "$(dirname "$0")/.."

# True when Qt's platform `$1` (a QT_QPA_PLATFORM entry, options after ":"
# ignored) can start here: xcb needs an X display, wayland a Wayland one;
# offscreen, vnc and Qt's other platforms need none.
platform_can_start() {
  case "${1%%:*}" in
    xcb) [ -n "${DISPLAY:-}" ] ;;
    wayland*) [ -n "${WAYLAND_DISPLAY:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/wayland-0" ] ;;
    "") return 1 ;;
    *) return 0 ;;
  esac
}

if [ -n "${QT_QPA_PLATFORM:-}" ]; then
  # A list such as "wayland;xcb" is tried in order by Qt: one entry that can
  # start is enough.
  usable=false
  IFS=';' read -r -a entries <<< "$QT_QPA_PLATFORM"
  for entry in "${entries[@]}"; do
    if platform_can_start "$entry"; then usable=true; fi
  done
  if ! $usable; then
    echo "run.sh: QT_QPA_PLATFORM=$QT_QPA_PLATFORM cannot show a window here (xcb needs DISPLAY, wayland needs WAYLAND_DISPLAY)." >&2
    echo "run.sh: start it from a desktop session, or pick another platform, such as QT_QPA_PLATFORM=vnc (served on 127.0.0.1:5900; from another machine: ssh -L 5900:127.0.0.1:5900 host, then a VNC client on localhost:5900) or QT_QPA_PLATFORM=offscreen (runs without showing anything)." >&2
    exit 1
  fi
  # Qt's vnc platform has no password: the window (and the blog password in
  # it) is served on loopback only unless an addr= option says otherwise.
  vnc_entries=()
  vnc_note=""
  chosen=false  # Qt shows the window on the first entry that can start
  for entry in "${entries[@]}"; do
    first=false
    if ! $chosen && platform_can_start "$entry"; then chosen=true first=true; fi
    if [ "${entry%%:*}" = vnc ]; then
      case ":$entry:" in
        *:addr=*) ;;
        *) entry="$entry:addr=127.0.0.1" ;;
      esac
      addr=$(tr ':' '\n' <<< "$entry" | sed -n 's/^addr=//p' | tail -n 1)
      port=$(tr ':' '\n' <<< "$entry" | sed -n 's/^port=//p' | tail -n 1)
      port=${port:-5900}
      if $first; then
        vnc_note="run.sh: the window is served by VNC, without a password, on ${addr}:${port}"
        if [ "$addr" = 127.0.0.1 ]; then
          vnc_note+="; from another machine: ssh -L ${port}:127.0.0.1:${port} host, then a VNC client on localhost:${port}"
        fi
      fi
    fi
    vnc_entries+=("$entry")
  done
  QT_QPA_PLATFORM=$(IFS=';'; echo "${vnc_entries[*]}")
  export QT_QPA_PLATFORM
elif [ -z "${DISPLAY:-}" ] && [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # Only a Wayland display: Qt would try X first.
  export QT_QPA_PLATFORM=wayland
elif [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: nothing can show a window: DISPLAY and WAYLAND_DISPLAY are unset and QT_QPA_PLATFORM is not set." >&2
  echo "run.sh: start it from a desktop session (X11 or Wayland), over ssh with X forwarding (ssh -X), or with QT_QPA_PLATFORM=vnc bash scripts/run.sh (served on 127.0.0.1:5900; from another machine: ssh -L 5900:127.0.0.1:5900 host, then a VNC client on localhost:5900)." >&2
  exit 1
fi

bash scripts/install-deps.sh
bash scripts/build.sh build -DFERROWICK_BENCHMARKS=OFF
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
# The sample source site that the window's rule defaults point at, and a demo
# blog to publish to: site http://127.0.0.1:18632, account admin, and a
# password made once for this checkout and kept (readable by this user only)
# in build/demo-blog-password, so a saved login still works at the next start.
password_file=build/demo-blog-password
if [ ! -s "$password_file" ]; then
  (umask 077 && head -c 12 /dev/urandom | base64 | tr -d '/+=' > "$password_file")
fi
build/tools/sample-site/ferrowick-sample-site --port 18631 --pages 5 --articles 10 & pids+=($!)
build/tools/demo-blog/ferrowick-demo-blog --port 18632 --password-file "$password_file" & pids+=($!)
echo "run.sh: demo blog http://127.0.0.1:18632, account admin, password in $password_file"
echo "run.sh: the link rule for the sample site: tools/sample-site/rules/link-rule.txt (导入正则)"
if [ -n "${vnc_note:-}" ]; then echo "$vnc_note"; fi
build/src/app/ferrowick
