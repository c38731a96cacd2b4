#!/usr/bin/env bash
# Takes the window's pictures through one real run, offscreen, with nothing
# typed by hand: the sample source site and the demo blog start in-process,
# the link rule is imported, 开始采集 scrapes, 登录 logs in to the blog and
# 发帖测试 posts (tools/screenshot/window_shots.h). Writes docs/window.png,
# docs/window-rules.png and docs/window-posted.png, and fails when a step
# fails or a picture would show an empty table.
#   scripts/screenshot.sh [build-dir]
# scripts/test.sh runs it after its first build, so the pictures always come
# from the code under test.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
if [ ! -f "$dir/build.ninja" ]; then
  bash scripts/install-deps.sh >/dev/null
  cmake -S . -B "$dir" -G Ninja >/dev/null
fi
cmake --build "$dir" --target ferrowick-screenshot -j"$(nproc)"
QT_QPA_PLATFORM=offscreen "$dir/tools/screenshot/ferrowick-screenshot" docs \
  tools/sample-site/rules/link-rule.txt
