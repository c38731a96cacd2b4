#!/usr/bin/env bash
# Takes the window's pictures through one real run, offscreen, with nothing
# typed by hand: the sample source site and the demo blog start in-process,
# the link rule is imported, 开始采集 scrapes, 登录 logs in to the blog and
# 发帖测试 posts (tools/screenshot/window_shots.h). Writes window.png,
# window-rules.png and window-posted.png into out-dir (docs/ unless given),
# and fails when a step fails, a picture would show an empty table, or the
# picture after posting would show a 状态 cell empty or out of view.
#   scripts/screenshot.sh [build-dir] [out-dir]
# Run by hand to refresh the pictures in docs/. scripts/test.sh runs it after
# its first build with out-dir build/screenshots, so the pictures are checked
# through the code under test and the tracked ones in docs/ stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
out=${2:-docs}
if [ ! -f "$dir/build.ninja" ]; then
  bash scripts/install-deps.sh >/dev/null
  cmake -S . -B "$dir" -G Ninja >/dev/null
fi
cmake --build "$dir" --target ferrowick-screenshot -j"$(nproc)"
QT_QPA_PLATFORM=offscreen "$dir/tools/screenshot/ferrowick-screenshot" "$out" \
  tools/sample-site/rules/link-rule.txt
