#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the whole suite in
# build/, then the concurrency, scrape and publishing tests under
# ThreadSanitizer in build-tsan/. The tests that need the desktop's Secret
# Service run inside a private D-Bus session with its own GNOME Keyring.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

bash scripts/build.sh build
bash scripts/with-keyring.sh ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

bash scripts/build.sh build-tsan -DFERROWICK_SANITIZER=thread -DFERROWICK_BENCHMARKS=OFF -DFERROWICK_WITH_QT=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" --timeout 900 -L 'concurrency|scrape|publish'
echo "test.sh: every test passed"
