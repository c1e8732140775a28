#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's picture of the player: the built-in skin with the demo disc's first track, at
# the face's own size, photographed on a private X server (Xvfb) and cut to the window.
#   scripts/screenshot.sh [BUILD_DIR] [OUT.png]   (default: build/, resources/desktop/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${VELMORA_BUILD_DIR:-$root/build}}" && pwd)
target=${2:-$root/resources/desktop/screenshot.png}
source "$root/tests/support/e2e.sh"
e2e_require Xvfb xdotool import convert
work=$(mktemp -d /tmp/velmora-screenshot.XXXXXX)
trap e2e_cleanup EXIT
e2e_private_session
e2e_start_xvfb 640x360x24

"$build/app/velmora" --new-instance --sink null --no-lookup --scale 1 \
  --disc "$build/resources/demo/demo.cue" >"$work/velmora.log" 2>&1 &
pids+=($!)
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Velmora$' | head -1) ||
  fail "the player's window did not appear"
sleep 1.5 # the first poll has read the disc and drawn its title
import -window "$window" "$work/shot.png"
# Palette PNG, no time stamps: a few KB, and the same bytes for the same face.
convert "$work/shot.png" -strip -define png:exclude-chunks=date,time -colors 64 "PNG8:$target"
echo "screenshot: $target ($(stat -c %s "$target") bytes)"
