#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each one over
# a working copy of its seed corpus (tests/fuzz/corpus/<target>/) for a bounded
# time. Every seed runs first, so inputs that once found a fault stay regression
# cases. A crash, a leak, a time-out or a sanitizer report fails the script.
#   scripts/fuzz.sh [seconds per target, default $FUZZ_SECONDS or 30]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-30}}
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DFERROWICK_FUZZ=ON \
  -DFERROWICK_SANITIZER=fuzzer -DFERROWICK_WITH_QT=OFF -DFERROWICK_BENCHMARKS=OFF
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in build-fuzz/tests/fuzz/*_fuzz; do
  name=$(basename "$target")
  mkdir -p "$work/$name" "$work/$name-artifacts"
  if [ -d "tests/fuzz/corpus/$name" ]; then cp -r "tests/fuzz/corpus/$name/." "$work/$name/"; fi
  echo "fuzz.sh: $name for ${seconds}s"
  if ! "$target" "$work/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/$name-artifacts/" \
      >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log" >&2
    for artifact in "$work/$name-artifacts"/*; do
      [ -e "$artifact" ] && echo "fuzz.sh: failing input (base64): $(base64 -w0 "$artifact")" >&2
    done
    echo "fuzz.sh: $name failed" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done ' "$work/$name.log" | sed "s/^/  $name: /" || true
done
echo "fuzz.sh: every target ran clean"
