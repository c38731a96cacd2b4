#!/usr/bin/env bash
# Renders the main window on a virtual X display (Xvfb) and saves it as PNG:
# page 1 to docs/window.png and page 2 (the rules) to docs/window-rules.png.
#   scripts/screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
bash scripts/install-deps.sh >/dev/null
cmake -S . -B "$dir" -G Ninja >/dev/null
cmake --build "$dir" --target ferrowick-screenshot -j"$(nproc)"
mkdir -p docs
shot="$dir/src/app/ferrowick-screenshot"
for page in 0 1; do
  out=docs/window.png
  [ "$page" = 1 ] && out=docs/window-rules.png
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x600x24" "$shot" "$out" "$page"
  echo "screenshot.sh: wrote $out"
done
