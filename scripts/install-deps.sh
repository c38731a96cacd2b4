#!/usr/bin/env bash
# Installs every Debian package Ferrowick needs to build, run and test.
# Idempotent: packages already present are left alone, and the package lists
# are refreshed at most once, only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libcurl4-openssl-dev libpcre2-dev libicu-dev
  qt6-base-dev qt6-wayland libgl-dev
  libsecret-1-dev gnome-keyring dbus dbus-x11
  libsqlite3-dev sqlite3
  libxml2-dev zlib1g-dev
  libcli11-dev nlohmann-json3-dev
  libcpp-httplib-dev libssl-dev openssl
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonts-noto-color-emoji xvfb xauth
  dpkg-dev file desktop-file-utils xdotool
  clang libclang-rt-14-dev
  python3
  python3-parsel  # the baseline of bench/html_select_bench (Scrapy's selector library)
  python3-readability  # the baseline of bench/extract_pages_bench (readability-lxml)
  zlib1g-dev  # bench/extract_pages_bench reads the gzipped article pages
  tzdata
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
