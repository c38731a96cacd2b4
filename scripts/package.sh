#!/usr/bin/env bash
# Builds the Debian package ferrowick_<version>_<arch>.deb with CPack and
# prints its path.
#   scripts/package.sh [build-dir] [extra cmake arguments...]
# A build folder not configured yet (build-package/ by default) is set up as a
# Release build of the programs alone, without tests; one configured already
# is built and packaged as it is (the package test does this with build/).
# Installs the Debian packages the build needs first (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
dir=${1:-build-package}
shift || true
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERROWICK_BUILD_TESTS=OFF "$@" >/dev/null
fi
cmake --build "$dir" -j"${FERROWICK_JOBS:-4}" >/dev/null
rm -f "$dir"/ferrowick_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
debs=("$dir"/ferrowick_*.deb)
[ -f "${debs[0]}" ] || { echo "package.sh: cpack made no package" >&2; exit 1; }
realpath "${debs[0]}"
