#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what installs and what Debian gets, on a finished build: the desktop entry and the
# AppStream metainfo validate, the manual pages render without warnings, an install into a
# DESTDIR holds exactly the expected files, and the .deb built from it is clean under lintian
# and holds the same files.
#   scripts/package-check.sh [BUILD_DIR]      (default: build/ or $VELMORA_BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${VELMORA_BUILD_DIR:-$root/build}}
id=io.github.velmora.Velmora
work=$(mktemp -d /tmp/velmora-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

step() { echo "--- $*"; }

# The languages of the program's catalogues; the desktop files speak each of them too.
languages=()
for ts in "$root"/translations/velmora_*.ts; do
  lang=${ts##*/velmora_}
  languages+=("${lang%.ts}")
done
[[ ${#languages[@]} -gt 0 ]] || { echo "FAIL: no catalogue in translations/"; exit 1; }

step "desktop entry"
desktop-file-validate "$root/resources/desktop/$id.desktop"
# carries FILE PATTERN...: each pattern (a basic regular expression) matches a line of FILE.
carries() {
  local file=$1 pattern
  shift
  for pattern in "$@"; do
    grep -q -- "$pattern" "$file" || { echo "FAIL: $(basename "$file") has no $pattern"; exit 1; }
  done
}
for lang in "${languages[@]}"; do
  carries "$root/resources/desktop/$id.desktop" \
    "^Name\[$lang\]=." "^GenericName\[$lang\]=." "^Comment\[$lang\]=." "^Keywords\[$lang\]=."
done

step "AppStream metainfo"
appstreamcli validate --no-net "$build/resources/desktop/$id.metainfo.xml"
for lang in "${languages[@]}"; do
  carries "$build/resources/desktop/$id.metainfo.xml" "<name xml:lang=\"$lang\">" \
    "<summary xml:lang=\"$lang\">" "<p xml:lang=\"$lang\">" "<li xml:lang=\"$lang\">"
done

step "install into a DESTDIR"
DESTDIR="$work/dest" cmake --install "$build" --prefix /usr --strip >/dev/null
(cd "$work/dest" && find . -type f -o -type l | sed 's|^\./|/|' | sort) >"$work/installed"
expected=(
  /usr/bin/velmora
  /usr/bin/velmora-mci
  "/usr/share/applications/$id.desktop"
  /usr/share/doc/velmora/changelog.gz
  /usr/share/doc/velmora/copyright
  /usr/share/man/man1/velmora-mci.1.gz
  /usr/share/man/man1/velmora.1.gz
  "/usr/share/metainfo/$id.metainfo.xml"
)
for module in archive cdio names sndfile sound; do
  expected+=("/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/velmora/libvelmora-$module.so")
done
for size in 16 22 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for lang in "${languages[@]}"; do
  expected+=("/usr/share/velmora/translations/velmora_$lang.qm")
done
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
if ! diff -u "$work/expected" "$work/installed"; then
  echo "FAIL: the install does not hold the expected files (- expected, + installed)"
  exit 1
fi
for module in archive cdio names sndfile sound; do
  expected+=("/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/velmora/libvelmora-$module.so")
done
for size in 16 22 24 32 48 64 128 256; do
  f="$work/dest/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  file -b "$f" | grep -q "PNG image data, $size x $size," || {
    echo "FAIL: $f is not a $size px PNG: $(file -b "$f")"
    exit 1
  }
done

# Each catalogue is one lrelease made, with every message of its .ts in it.
for lang in "${languages[@]}"; do
  qm="$work/dest/usr/share/velmora/translations/velmora_$lang.qm"
  messages=$(grep -c '<message>' "$root/translations/velmora_$lang.ts")
  held=$(/usr/lib/qt6/bin/lconvert -i "$qm" -of ts -o - | grep -c '<message>' || true)
  [[ "$held" -eq "$messages" ]] ||
    { echo "FAIL: velmora_$lang.qm holds $held messages, its .ts $messages"; exit 1; }
done

# The installed player finds them beside itself (an installed program never reads the build
# tree's): in each language its face says "no disc" in that language, not in English.
for lang in "${languages[@]}"; do
  state="$work/state-$lang"
  env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 LANGUAGE="$lang" \
    QT_QPA_PLATFORM=offscreen HOME="$work" XDG_RUNTIME_DIR="$work" VELMORA_STATE_FILE="$state" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "$work/dest/usr/bin/velmora" --new-instance --sink null --no-lookup --device "$work/no-drive" \
    >"$work/run-$lang.log" 2>&1 &
  player=$!
  for _ in $(seq 50); do [[ -s "$state" ]] && break; sleep 0.1; done
  kill "$player" 2>/dev/null || true
  wait "$player" 2>/dev/null || true
  title=$(sed -n 's/.* title=//p' "$state" 2>/dev/null)
  if [[ -z "$title" || "$title" == "NO MEDIA PRESENT" ]]; then
    cat "$work/run-$lang.log"
    echo "FAIL: the installed player under LANGUAGE=$lang shows \"$title\""
    exit 1
  fi
done

step "manual pages"
for page in "$work"/dest/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || { echo "FAIL: $(basename "$page"): $warnings"; exit 1; }
done

step "Debian package"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
}
deb=$(ls "$work"/deb/velmora_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "FAIL: no Depends from the libraries"; exit 1; }
dpkg-deb -f "$deb" Recommends | grep -q qt6-translations-l10n ||
  { echo "FAIL: the package does not recommend Qt's own catalogues"; exit 1; }
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/packaged"
if ! diff -u "$work/expected" "$work/packaged"; then
  echo "FAIL: the package does not hold the expected files (- expected, + packaged)"
  exit 1
fi
lintian --fail-on error,warning "$deb"
echo "package-check: $(basename "$deb") is clean"
