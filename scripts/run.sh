#!/usr/bin/env bash
# Installs what is needed, builds, starts the sample source site and the demo
# blog on loopback, and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DFERROWICK_BENCHMARKS=OFF
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session." >&2
  exit 1
fi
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
build/src/app/ferrowick
