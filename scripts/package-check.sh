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

step "desktop entry"
desktop-file-validate "$root/resources/desktop/$id.desktop"

step "AppStream metainfo"
appstreamcli validate --no-net "$build/resources/desktop/$id.metainfo.xml"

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
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/packaged"
if ! diff -u "$work/expected" "$work/packaged"; then
  echo "FAIL: the package does not hold the expected files (- expected, + packaged)"
  exit 1
fi
lintian --fail-on error,warning "$deb"
echo "package-check: $(basename "$deb") is clean"
