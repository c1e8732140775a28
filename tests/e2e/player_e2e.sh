#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the player on a private X server with a window manager and a tray, playing a
# generated disc image into a private sound server whose output is recorded.
#
#   player_e2e.sh VELMORA DISCGEN BUILTIN_PLAYPAUS_BMP [OUTDIR]
#
# The sound server is PulseAudio, or with VELMORA_E2E_SOUND=pipewire PipeWire with WirePlumber
# and pipewire-pulse on a private session bus.
#
# Exits 77 (skipped) when a tool is missing (under CI=true that fails). Leaves screenshots in
# OUTDIR (default: a temporary folder, printed at the end).
set -uo pipefail

velmora=$1
discgen=$2
playpaus=$3
out=${4:-}

source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
sound=${VELMORA_E2E_SOUND:-pulseaudio}
sound_tools=(pulseaudio)
[[ "$sound" == pipewire ]] && sound_tools=(pipewire wireplumber pipewire-pulse dbus-daemon)
e2e_require Xvfb openbox trayer xdotool xwininfo xprop "${sound_tools[@]}" pactl parec import \
  convert compare python3

work=$(mktemp -d /tmp/velmora-e2e.XXXXXX)
[[ -n "$out" ]] || out=$work
mkdir -p "$out"
trap e2e_cleanup EXIT

e2e_private_session
e2e_start_xvfb
e2e_start_openbox
e2e_start_trayer
# The sound server with a null sink, and its monitor recorded by a 20 ms recorder: a recorder
# that asks for nothing lets a null sink mix its whole device buffer (two seconds) ahead, and
# its monitor then hands over what a device would have had rewound away (Stop's restart of the
# track, stopped a moment later), not what speakers play.
if [[ "$sound" == pipewire ]]; then
  e2e_start_pipewire e2e
else
  e2e_start_pulse e2e
fi
e2e_record e2e "$work/rec.raw" 20
sleep 0.5

# --- the disc: three tones of 20, 15 and 10 seconds in one BIN file ---
"$discgen" --out "$work/disc" --tracks 20,15,10 >/dev/null || fail "velmora-discgen failed"

# --- start playing ---
state=$work/state
start=$(date +%s.%N)
VELMORA_STATE_FILE=$state "$velmora" --disc "$work/disc/disc.cue" --sink pulse PLAY \
  >"$work/velmora.log" 2>&1 &
vpid=$!
pids+=($vpid)

# Waits until the state line matches all the given patterns, at most $1 seconds after $2.
wait_state() {
  local limit=$1 since=$2
  shift 2
  while :; do
    local ok=1
    for p in "$@"; do grep -q -- "$p" "$state" 2>/dev/null || ok=0; done
    ((ok)) && return 0
    local now
    now=$(date +%s.%N)
    python3 -c "import sys; sys.exit(0 if $now - $since < $limit else 1)" || return 1
    kill -0 "$vpid" 2>/dev/null || return 1
    sleep 0.05
  done
}

wait_state 2 "$start" "playing=1" "symbol=playing" "icon=PLAYICON" "track=1 " \
  || fail "not playing with the playing symbol and tray icon within two seconds"
echo "playing within $(python3 -c "print(round($(date +%s.%N) - $start, 2))") s"

window=$(xdotool search --sync --onlyvisible --name '^Velmora$' | head -1)
[[ -n "$window" ]] || fail "no player window"
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ "$WIDTH" == 275 && "$HEIGHT" == 116 ]] || fail "window is ${WIDTH}x${HEIGHT}"
tree=$(xwininfo -root -tree)
grep -q '"velmora": ("velmora" "velmora")  22x22' <<<"$tree" || fail "no tray icon embedded in the tray"
[[ $(xprop -id "$window" _NET_WM_STATE) == *_NET_WM_STATE_SKIP_TASKBAR* ]] \
  || fail "the window asks for a taskbar button"

# The time advances and the window shows the play symbol of the built-in skin.
wait_state 3 "$(date +%s.%N)" "time=00:0[1-9]" || fail "the time does not advance"
sleep 0.3
import -window root "$out/playing.png"
convert "$playpaus" -crop 9x9+0+0 +repage "$work/play-cell.png"
convert "$out/playing.png" -crop "9x9+$((X + 24))+$((Y + 28))" +repage "$work/symbol.png"
diff=$(compare -metric AE "$work/play-cell.png" "$work/symbol.png" null: 2>&1)
[[ "$diff" == 0 ]] || fail "the play symbol on screen differs from the skin's ($diff pixels)"
tray_geometry=$(grep '"velmora": ("velmora" "velmora")  22x22' <<<"$tree" | head -1 |
  sed -E 's/.* 22x22\+[-0-9]+\+[-0-9]+ +\+([0-9]+)\+([0-9]+).*/\1 \2/')
read -r tray_x tray_y <<<"$tray_geometry"
convert "$out/playing.png" -crop "22x22+$tray_x+$tray_y" +repage "$work/tray-playing.png"

# --- clicks on the skin: stop, next, eject ---
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
click 96 97
wait_state 2 "$(date +%s.%N)" "playing=0" "symbol=stopped" "icon=STOPICON" "time=00:20" \
  || fail "stop did not stop"
stopped_at=$(date +%s.%N)
import -window root "$work/stopped.png"
convert "$work/stopped.png" -crop "22x22+$tray_x+$tray_y" +repage "$work/tray-stopped.png"
tray_diff=$(compare -metric AE "$work/tray-playing.png" "$work/tray-stopped.png" null: 2>&1)
[[ "$tray_diff" != 0 ]] || fail "the tray icon did not change from playing to stopped"
click 119 97
wait_state 2 "$(date +%s.%N)" "track=2 " "time=00:15" "tip=Velmora TRK 2: STOPPED" \
  || fail "next did not move to track 2"
import -window root "$out/track2.png"
click 147 97
wait_state 2.5 "$(date +%s.%N)" "media=0" "track=-1" "tip=Velmora TRK -1: STOPPED" \
  || fail "eject did not open the door"
import -window root "$out/ejected.png"

# --- the recording holds track 1 from its start, as played until stop ---
sleep 0.3
kill "$vpid" 2>/dev/null
wait "$vpid" 2>/dev/null
# The script started the sound server and saw it answer: a player that cannot reach it fails.
grep -q "playing silently" "$work/velmora.log" &&
  fail "the player played silently on a running sound server"
python3 - "$work/rec.raw" "$work/disc/disc.bin" "$start" "$stopped_at" <<'EOF' || fail "audio"
import sys
rec = open(sys.argv[1], "rb").read()
disc = open(sys.argv[2], "rb").read()
played = float(sys.argv[4]) - float(sys.argv[3])
sector = 2352
# Silence before and after the stream is not part of it. What remains must be one unbroken,
# bit-exact stretch of track 1 (each track is a tone of its own pitch, so a stretch of
# another track cannot match).
heard = rec.strip(b"\0")
if len(heard) < 8192:
    sys.exit("nothing (or almost nothing) was recorded: %d bytes" % len(heard))
track1_end = 20 * 75 * sector
at = disc.find(heard[:4096])
if at < 0 or at >= track1_end:
    sys.exit("the recorded sound is not track 1 (found at byte %d)" % at)
end = len(heard)
if at + end > track1_end or disc[at:at + end] != heard:
    limit = min(end, track1_end - at)
    mismatch = next((i for i in range(limit) if disc[at + i] != heard[i]), limit)
    sys.exit("the recording departs from track 1 after %d of %d bytes" % (mismatch, end))
seconds = end / (44100 * 4)
print("recorded %.2f s of track 1, bit-exact (played for %.2f s)" % (seconds, played))
if not (0.5 < seconds < played + 0.5):
    sys.exit("recorded %.2f s, expected about %.2f s" % (seconds, played))
EOF

echo "screenshots: $out/playing.png $out/track2.png $out/ejected.png"
echo PASS
