#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test:
#   1. the window's pictures in build/screenshots/, taken through a real run by the build
#      in build/ (scripts/screenshot.sh), then the whole suite there;
#   2. the concurrency, scrape, publishing, soak, fault, history and
#      ferrowick-run tests under ThreadSanitizer in build-tsan/;
#   3. the whole suite under AddressSanitizer with UndefinedBehaviorSanitizer in
#      build-asan/;
#   4. every libFuzzer target for a bounded time over its seed corpus
#      (scripts/fuzz.sh, build-fuzz/).
# Any failure or sanitizer report fails the run. The tests that need the
# desktop's Secret Service run inside a private D-Bus session with its own
# GNOME Keyring (scripts/with-keyring.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

bash scripts/build.sh build
bash scripts/screenshot.sh build build/screenshots
bash scripts/with-keyring.sh ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

bash scripts/build.sh build-tsan -DFERROWICK_SANITIZER=thread -DFERROWICK_BENCHMARKS=OFF -DFERROWICK_WITH_QT=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" --timeout 900 \
  -L 'concurrency|scrape|publish|soak|faults|history|cli'

bash scripts/build.sh build-asan -DFERROWICK_SANITIZER=address -DFERROWICK_BENCHMARKS=OFF
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  bash scripts/with-keyring.sh ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 900

bash scripts/fuzz.sh
echo "test.sh: every test passed"
