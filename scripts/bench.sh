#!/usr/bin/env bash
# Builds the benchmarks in an optimised build and runs each one; every
# benchmark reports its ratio against a baseline measured in the same run.
#   scripts/bench.sh [name-filter]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release
for b in build-bench/bench/*_bench; do
  case "$b" in *"${1:-}"*) ;; *) continue ;; esac
  echo "== $b"
  QT_QPA_PLATFORM=offscreen "$b"
done
