#!/usr/bin/env bash
# Installs what is needed, builds, starts the sample source site and the demo
# blog on loopback, and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DFERROWICK_BENCHMARKS=OFF
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
if [ -x build/tools/sample-site/sample-site ]; then
  build/tools/sample-site/sample-site --port 18631 & pids+=($!)
fi
if [ -x build/tools/demo-blog/demo-blog ]; then
  build/tools/demo-blog/demo-blog --port 18632 & pids+=($!)
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session." >&2
  exit 1
fi
build/src/app/window/ferrowick
