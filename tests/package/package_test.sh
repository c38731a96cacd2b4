#!/usr/bin/env bash
# The Debian package, end to end: built from the build folder, its control
# data and files inspected, its .desktop entry validated, then unpacked into a
# temporary root and the installed window started with HOME in a temporary
# folder: offscreen, where it makes its data folder, then on a private X
# server, where a click on 登录 makes it write its account file. An installed
# copy, whose folder it may not write, keeps it in $XDG_DATA_HOME/ferrowick
# (folder 0700, file 0600) and puts nothing beside the executable; the same
# program copied into a folder it may write keeps it beside itself, as a
# portable copy always did.
#   package_test.sh <source-dir> <build-dir> <version>
set -euo pipefail
src=$1 build=$2 version=$3
fail() { echo "package_test: $*" >&2; exit 1; }

if [ "${4:-}" = --on-display ]; then
  # The second half, run by xvfb-run on its own X server with $root (the
  # unpacked package) and $work from the first.
  # Starts `program` with HOME=$2 on the X server of this run, clicks 登录 and
  # waits (up to a minute) for `account_file` to appear, then ends the program.
  # The session bus is one that does not exist, so the desktop's keyring is
  # never touched.
  login_once() {
    local program=$1 home=$2 account_file=$3
    HOME=$home XDG_DATA_HOME= DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus QT_QPA_PLATFORM=xcb \
      "$program" >"$work/program.log" 2>&1 &
    local pid=$!
    local window
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Ferrowick$' | head -1)
    [ -n "$window" ] || fail "the window of $program did not appear: $(cat "$work/program.log")"
    # 按钮_登录 is at 160,52 64×56 in the window.
    xdotool mousemove --window "$window" 192 80 click 1
    for _ in $(seq 600); do
      [ -s "$account_file" ] && break
      sleep 0.1
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [ -s "$account_file" ] || fail "$program wrote no $account_file"
  }
  mode() { stat -c %a "$1"; }

  run_on_display() {
    trap 'kill $(jobs -p) 2>/dev/null || true' EXIT  # a program left by a failed check
    # The installed copy: its folder is made read-only for this user.
    chmod 0555 "$root/usr/bin"
    mkdir -p "$work/home"
    login_once "$root/usr/bin/ferrowick" "$work/home" "$work/home/.local/share/ferrowick/user.ini"
    local data=$work/home/.local/share/ferrowick
    [ "$(mode "$data")" = 700 ] || fail "data folder mode $(mode "$data")"
    for file in "$data"/*; do
      [ "$(mode "$file")" = 600 ] || fail "$file has mode $(mode "$file")"
    done
    [ "$(ls -A "$root/usr/bin")" = "$programs" ] || fail "beside the executable: $(ls -A "$root/usr/bin")"

    # A portable copy in a folder it may write.
    mkdir -p "$work/portable" "$work/home2"
    cp "$root/usr/bin/ferrowick" "$work/portable/"
    login_once "$work/portable/ferrowick" "$work/home2" "$work/portable/user.ini"
    [ "$(mode "$work/portable/user.ini")" = 600 ] || fail "portable user.ini mode"
    [ ! -e "$work/home2/.local/share/ferrowick" ] || fail "a portable copy made the data folder"
  }
  run_on_display
  exit 0
fi

arch=$(dpkg --print-architecture)
work=$(mktemp -d)
cleanup() {
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

deb=$(bash "$src/scripts/package.sh" "$build")
[ "$(basename "$deb")" = "ferrowick_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"

# Control data: name, version, and Depends naming every library the program links.
info=$(dpkg-deb -I "$deb")
grep -qx " Package: ferrowick" <<<"$info" || fail "no Package line"
grep -qx " Version: $version" <<<"$info" || fail "version is not $version"
grep -qx " Architecture: $arch" <<<"$info" || fail "architecture is not $arch"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for library in libqt6widgets6 libqt6gui6 libqt6core6 libcurl4 libpcre2-8-0 'libicu[0-9]' \
               libsecret-1-0; do
  grep -Eq "(^|, )$library[^,]* \(>= " <<<"$depends" || fail "Depends lacks $library: $depends"
done

# Files, owners and modes.
contents=$(dpkg-deb -c "$deb")
expect_file() {  # mode path
  grep -Eq "^$1 root/root +[0-9]+ [0-9-]+ [0-9:]+ \./$2\$" <<<"$contents" ||
    fail "no $2 with mode $1 owned by root"
}
expect_file -rwxr-xr-x usr/bin/ferrowick
expect_file -rw-r--r-- usr/share/applications/ferrowick.desktop
expect_file -rw-r--r-- usr/share/icons/hicolor/scalable/apps/ferrowick.svg
expect_file -rw-r--r-- usr/share/ferrowick/link-rule.txt
programs=ferrowick
if [ -x "$build/src/app/ferrowick-run" ]; then
  expect_file -rwxr-xr-x usr/bin/ferrowick-run
  programs=$'ferrowick\nferrowick-run'
fi
if grep -Ev '^(d|-)r[-w]xr-xr-x root/root|^-rw-r--r-- root/root' <<<"$contents"; then
  fail "entries above have other owners or modes"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/ferrowick.desktop" || fail "desktop-file-validate"
grep -qx "Categories=Network;" "$root/usr/share/applications/ferrowick.desktop" || fail "not in Network"
cmp -s "$root/usr/share/ferrowick/link-rule.txt" "$src/tools/sample-site/rules/link-rule.txt" ||
  fail "the sample link rule differs"
grep -q "<svg" "$root/usr/share/icons/hicolor/scalable/apps/ferrowick.svg" || fail "icon is no SVG"

# Offscreen, the installed window makes its data folder before it opens.
chmod 0555 "$root/usr/bin"
mkdir -p "$work/home0"
HOME=$work/home0 XDG_DATA_HOME= DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus \
  QT_QPA_PLATFORM=offscreen "$root/usr/bin/ferrowick" >"$work/offscreen.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
  [ -d "$work/home0/.local/share/ferrowick" ] && break
  sleep 0.1
done
kill "$pid" 2>/dev/null || fail "the offscreen window ended early: $(cat "$work/offscreen.log")"
wait "$pid" 2>/dev/null || true
[ "$(stat -c %a "$work/home0/.local/share/ferrowick")" = 700 ] || fail "offscreen: no data folder 0700"
[ "$(ls -A "$root/usr/bin")" = "$programs" ] || fail "offscreen: files beside the executable"

export root work programs
xvfb-run -a -s "-screen 0 1024x600x24" bash "$0" "$src" "$build" "$version" --on-display
echo "package_test: every check passed"
