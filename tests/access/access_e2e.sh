#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the player's face read and operated as a screen reader does, through the AT-SPI
# client library, on a private X server, session bus, accessibility bus and sound server whose
# output is recorded. The keyboard is driven with xdotool.
#
#   access_e2e.sh VELMORA
#
# Exits 77 (skipped) when a tool is missing (under CI=true that fails).
set -uo pipefail

velmora=$1

work=$(mktemp -d /tmp/velmora-access.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
# The AT-SPI client library is the system Python's (python3-gi, gir1.2-atspi-2.0).
python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
e2e_require Xvfb openbox xdotool dbus-daemon gdbus pgrep pulseaudio pactl parec import "$python" "$launcher"
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  e2e_skip "the AT-SPI client library is not installed"
trap e2e_cleanup EXIT

e2e_private_session
e2e_start_xvfb
e2e_start_openbox
e2e_start_bus
e2e_start_accessibility_bus
e2e_start_pulse e2e
e2e_record e2e "$work/rec.raw" 20

client=$(dirname "${BASH_SOURCE[0]}")/atspi_face.py
"$python" "$client" disc "$work/disc" || fail "cannot write the disc image"

# Qt exports its tree only when a screen reader is said to run, or when told to always.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
VELMORA_STATE_FILE=$work/state "$velmora" --disc "$work/disc/disc.cue" --sink pulse \
  >"$work/velmora.log" 2>&1 &
vpid=$!
pids+=($vpid)
window=$(xdotool search --sync --onlyvisible --pid "$vpid" --name '^Velmora$' | head -1)
[[ -n "$window" ]] || fail "no player window"

"$python" "$client" scenario "$vpid" "$work" "$work/disc" \
  "$window" || fail "the face through AT-SPI"

# --- the same tree at twice the size ---
"$velmora" --new-instance --scale 2 --disc "$work/disc/disc.cue" --sink null \
  >"$work/velmora2.log" 2>&1 &
v2pid=$!
pids+=($v2pid)
xdotool search --sync --onlyvisible --pid "$v2pid" --name '^Velmora$' >/dev/null
"$python" "$client" tree "$v2pid" 2 \
  || fail "the face through AT-SPI at 2x"
kill -0 "$vpid" || fail "the player is gone"
echo PASS
