#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the player on a private X server (openbox, trayer), a private session bus and a
# private sound server, driven by playerctl and the bus as a desktop's media controls would.
# Each command is checked where a user would see or hear it: the state the window reports
# (VELMORA_STATE_FILE), pixels of the play symbol, the toggles and the knob, the tray tip, and
# which track the recorded sound comes from.
#
#   mpris_e2e.sh VELMORA DISCGEN BITMAP_DIR
#
# Exits 77 (skipped) when a tool is missing (under CI=true that fails).
set -uo pipefail

velmora=$1
discgen=$2
bitmaps=$3

work=$(mktemp -d /tmp/velmora-mpris.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_require Xvfb openbox trayer xdotool dbus-daemon dbus-monitor gdbus playerctl pulseaudio \
  pactl parec import convert compare python3
trap e2e_cleanup EXIT

e2e_private_session
e2e_start_xvfb
e2e_start_openbox
e2e_start_trayer
e2e_start_bus
# The sound server with a null sink, its monitor recorded.
e2e_start_pulse e2e
e2e_record e2e "$work/rec.raw" 20

# --- two discs: three tones of 20, 15 and 10 seconds under a cue sheet that names them; two
# of 8 and 6 under a cdrdao sheet with CD-Text, played through libcdio's own driver ---
"$discgen" --out "$work/disc" --tracks 20,15,10 --performer "Test Tones" >/dev/null \
  || fail "velmora-discgen failed"
"$discgen" --out "$work/other" --tracks 40,6 --sheet toc --title "Evening Sky" \
  --performer "The Quiet Ones" >/dev/null || fail "velmora-discgen failed"

dbus-monitor "type='signal',path='/org/mpris/MediaPlayer2'" >"$work/signals.log" 2>&1 &
pids+=($!)

state=$work/state
VELMORA_STATE_FILE=$state "$velmora" --disc "$work/disc/disc.cue" --sink pulse \
  >"$work/velmora.log" 2>&1 &
vpid=$!
pids+=($vpid)

now() { date +%s.%N; }
# Waits until the state line matches all the given patterns, at most $1 seconds.
wait_state() {
  local limit=$1 since
  since=$(now)
  shift
  while :; do
    local ok=1
    for p in "$@"; do grep -q -- "$p" "$state" 2>/dev/null || ok=0; done
    ((ok)) && return 0
    python3 -c "import sys; sys.exit(0 if $(now) - $since < $limit else 1)" || return 1
    kill -0 "$vpid" 2>/dev/null || return 1
    sleep 0.05
  done
}
pc() { playerctl -p velmora "$@"; }
bus_get() {
  gdbus call --session -d org.mpris.MediaPlayer2.velmora -o /org/mpris/MediaPlayer2 \
    -m org.freedesktop.DBus.Properties.Get "$1" "$2"
}
# Where in disc $1's BIN file the sound server's last few milliseconds come from: the byte
# offset plus one, 0 for silence, -1 for sound that is not on the disc.
heard() {
  sleep 0.7
  python3 - "$work/rec.raw" "$1/disc.bin" <<'PY'
import sys
rec = open(sys.argv[1], "rb").read()
disc = open(sys.argv[2], "rb").read()
n = len(rec) - len(rec) % 4
tail = rec[max(0, n - 4096):n]
if len(tail) < 4096 or not tail.strip(b"\0"):
    print(0)
else:
    at = disc.find(tail)
    print(at + 1 if at >= 0 else -1)
PY
}
# Track number of a byte offset in disc $1 with track lengths $2 (seconds, comma separated).
track_at() {
  python3 -c "
import sys
at = int('$1') - 1
if at < 0: print(int('$1')); sys.exit()
end = 0
for n, s in enumerate('$2'.split(','), 1):
    end += int(s) * 75 * 2352
    if at < end: print(n); sys.exit()
print(-1)"
}
expect_sound() {  # expect_sound DISC LENGTHS TRACK WHAT
  local at t
  at=$(heard "$1")
  t=$(track_at "$at" "$2")
  [[ "$t" == "$3" ]] || fail "$4: the sound is from track $t, not $3"
}

shot() { import -window root "$work/screen.png"; }
# Compares a cell of a skin bitmap with the window's pixels at client point (x, y).
expect_cell() {  # expect_cell BMP CELLX CELLY W H X Y WHAT
  convert "$bitmaps/$1" -crop "$4x$5+$2+$3" +repage "$work/cell.png"
  convert "$work/screen.png" -crop "$4x$5+$((WX + $6))+$((WY + $7))" +repage "$work/seen.png"
  local diff
  diff=$(compare -metric AE "$work/cell.png" "$work/seen.png" null: 2>&1)
  [[ "$diff" == 0 ]] || fail "$8: the window differs from the skin cell ($diff pixels)"
}

# --- the player on the bus ---
for _ in $(seq 50); do playerctl -l 2>/dev/null | grep -qx velmora && break; sleep 0.1; done
playerctl -l 2>/dev/null | grep -qx velmora || fail "no MPRIS player velmora on the bus"
wait_state 3 "media=1" || fail "the disc was not read"
window=$(xdotool search --sync --onlyvisible --name '^Velmora$' | head -1)
[[ -n "$window" ]] || fail "no player window"
eval "$(xdotool getwindowgeometry --shell "$window")"
WX=$X WY=$Y

[[ $(bus_get org.mpris.MediaPlayer2 Identity) == "(<'Velmora'>,)" ]] || fail "Identity"
[[ $(bus_get org.mpris.MediaPlayer2 DesktopEntry) == "(<'io.github.velmora.Velmora'>,)" ]] \
  || fail "DesktopEntry"
[[ $(bus_get org.mpris.MediaPlayer2 HasTrackList) == "(<true>,)" ]] || fail "HasTrackList"
[[ $(pc status) == Stopped ]] || fail "status before playing: $(pc status)"

# --- metadata and the track list match the disc ---
[[ $(pc metadata xesam:title) == "Tone 1" ]] || fail "title: $(pc metadata xesam:title)"
[[ $(pc metadata xesam:album) == "disc" ]] || fail "album: $(pc metadata xesam:album)"
[[ $(pc metadata xesam:artist) == "Test Tones" ]] || fail "artist: $(pc metadata xesam:artist)"
[[ $(pc metadata mpris:length) == 20000000 ]] || fail "length: $(pc metadata mpris:length)"
[[ $(pc metadata xesam:trackNumber) == 1 ]] || fail "track number"
tracks=$(bus_get org.mpris.MediaPlayer2.TrackList Tracks)
ids=($(grep -o "'/[^']*'" <<<"$tracks" | tr -d "'"))
[[ ${#ids[@]} == 3 ]] || fail "the track list holds ${#ids[@]} tracks, not 3: $tracks"
[[ "${ids[0]}" == "$(pc metadata mpris:trackid | tr -d "'")" ]] || fail "track id of track 1"
meta=$(gdbus call --session -d org.mpris.MediaPlayer2.velmora -o /org/mpris/MediaPlayer2 \
  -m org.mpris.MediaPlayer2.TrackList.GetTracksMetadata "[objectpath '${ids[2]}', objectpath '${ids[0]}']")
python3 - "$meta" <<'PY' || fail "GetTracksMetadata: $meta"
import re, sys
m = sys.argv[1]
titles = re.findall(r"'xesam:title': <'([^']*)'>", m)
lengths = re.findall(r"'mpris:length': <int64 (\d+)>", m)
assert titles == ["Tone 3", "Tone 1"], titles
assert lengths == ["10000000", "20000000"], lengths
PY

# --- play-pause, pause, play ---
pc play-pause
wait_state 2 "playing=1" "paused=0" "symbol=playing" "track=1 " "tip=Velmora TRK 1: PLAYING" \
  || fail "play-pause did not play"
[[ $(pc status) == Playing ]] || fail "status playing: $(pc status)"
shot
expect_cell PLAYPAUS.bmp 0 0 9 9 24 28 "play symbol"
expect_sound "$work/disc" 20,15,10 1 "play"
pc play-pause
wait_state 2 "paused=1" "symbol=paused" "tip=Velmora TRK 1: PAUSED" || fail "play-pause did not pause"
[[ $(pc status) == Paused ]] || fail "status paused: $(pc status)"
shot
expect_cell PLAYPAUS.bmp 9 0 9 9 24 28 "paused symbol"
expect_sound "$work/disc" 20,15,10 0 "pause"
pc play
wait_state 2 "paused=0" "symbol=playing" || fail "play did not resume"

# --- next, previous ---
pc next
wait_state 2 "track=2 " "playing=1" "tip=Velmora TRK 2: PLAYING" || fail "next"
[[ $(pc metadata xesam:trackNumber) == 2 && $(pc metadata mpris:length) == 15000000 ]] \
  || fail "metadata after next"
expect_sound "$work/disc" 20,15,10 2 "next"
pc previous
wait_state 2 "track=1 " "playing=1" || fail "previous"
expect_sound "$work/disc" 20,15,10 1 "previous"

# --- position: set and seek; Seeked follows ---
pc position 12
sleep 1.2
p=$(pc position)
python3 -c "import sys; sys.exit(0 if 12 <= $p < 14.5 else 1)" || fail "position after set: $p"
wait_state 2 "time=00:1[234]" || fail "the window's time does not show the new position"
grep -q "member=Seeked" "$work/signals.log" || fail "no Seeked signal"
pc position 5-
sleep 0.3
p=$(pc position)
python3 -c "import sys; sys.exit(0 if 7 <= $p < 10 else 1)" || fail "position after seeking back: $p"

# --- volume: the knob and the stream follow ---
shot
convert "$work/screen.png" -crop "40x40+$((WX + 227))+$((WY + 69))" +repage "$work/knob-before.png"
pc volume 0.2
sleep 0.3
v=$(pc volume)
python3 -c "import sys; sys.exit(0 if abs($v - 0.2) < 0.015 else 1)" || fail "volume reads $v"
pactl list sink-inputs | grep -q "Volume:.* 20%" || fail "the stream's volume is not 20%"
shot
convert "$work/screen.png" -crop "40x40+$((WX + 227))+$((WY + 69))" +repage "$work/knob-after.png"
diff=$(compare -metric AE "$work/knob-before.png" "$work/knob-after.png" null: 2>&1)
[[ "$diff" != 0 ]] || fail "the knob did not move"
pc volume 1.0

# --- loop and shuffle ---
pc loop Playlist
wait_state 2 "repeat=1" || fail "loop Playlist did not switch repeat on"
[[ $(pc loop) == Playlist ]] || fail "loop reads $(pc loop)"
if pc loop Track 2>"$work/loop-track.err"; then fail "loop Track was accepted"; fi
grep -q "NotSupported" "$work/loop-track.err" || fail "loop Track: $(cat "$work/loop-track.err")"
[[ $(pc loop) == Playlist ]] || fail "loop Track changed the mode"
pc shuffle On
wait_state 2 "shuffle=1" "repeat=1" || fail "shuffle On"
shot
expect_cell SHUFREP.bmp 3 30 22 15 184 89 "repeat toggle on"
expect_cell SHUFREP.bmp 42 30 22 15 160 89 "shuffle toggle on"
pc shuffle Off
pc loop None
wait_state 2 "shuffle=0" "repeat=0" || fail "shuffle Off, loop None"
shot
expect_cell SHUFREP.bmp 3 0 22 15 184 89 "repeat toggle off"
expect_cell SHUFREP.bmp 42 0 22 15 160 89 "shuffle toggle off"

# --- stop ---
pc stop
wait_state 2 "playing=0" "symbol=stopped" "tip=Velmora TRK 1: STOPPED" || fail "stop"
[[ $(pc status) == Stopped ]] || fail "status stopped"
shot
expect_cell PLAYPAUS.bmp 18 0 9 9 24 28 "stopped symbol"
expect_sound "$work/disc" 20,15,10 0 "stop"

# --- a key on the window: PropertiesChanged arrives ---
before=$(grep -c 'string "Playing"' "$work/signals.log")
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --window "$window" x
wait_state 2 "playing=1" || fail "the X key did not play"
for _ in $(seq 30); do
  (($(grep -c 'string "Playing"' "$work/signals.log") > before)) && break
  sleep 0.1
done
(($(grep -c 'string "Playing"' "$work/signals.log") > before)) \
  || fail "no PropertiesChanged for a play started with the key"

# --- the track list's GoTo ---
gdbus call --session -d org.mpris.MediaPlayer2.velmora -o /org/mpris/MediaPlayer2 \
  -m org.mpris.MediaPlayer2.TrackList.GoTo "${ids[2]}" >/dev/null || fail "GoTo"
wait_state 2 "track=3 " "playing=1" || fail "GoTo did not play track 3"
expect_sound "$work/disc" 20,15,10 3 "GoTo"

# --- a second launch: raises the player, PLAY starts track 1, one player stays ---
xdotool mousemove --window "$window" 248 8 click 1
wait_state 2 "visible=0" || fail "the minimize button did not hide the window"
"$velmora" --sink pulse play >"$work/second.log" 2>&1
rc=$?
[[ $rc == 0 ]] || fail "the second launch exited with $rc: $(cat "$work/second.log")"
wait_state 2 "visible=1" "track=1 " "playing=1" || fail "the second launch did not raise and play"
expect_sound "$work/disc" 20,15,10 1 "second launch"
names=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
  -m org.freedesktop.DBus.ListNames | grep -o "org.mpris.MediaPlayer2.velmora[^']*" | wc -l)
[[ $names == 1 ]] || fail "$names players on the bus"
kill -0 "$vpid" || fail "the first player is gone"

# --- Raise brings the hidden window back ---
xdotool mousemove --window "$window" 248 8 click 1
wait_state 2 "visible=0" || fail "minimize again"
gdbus call --session -d org.mpris.MediaPlayer2.velmora -o /org/mpris/MediaPlayer2 \
  -m org.mpris.MediaPlayer2.Raise >/dev/null || fail "Raise"
wait_state 2 "visible=1" || fail "Raise did not bring the window back"

# --- a second launch with another disc: the player switches, the track list is replaced ---
"$velmora" --device "$work/other/disc.toc" PLAY >"$work/third.log" 2>&1 \
  || fail "the launch with another disc failed: $(cat "$work/third.log")"
wait_state 3 "media=1" "track=1 " "playing=1" || fail "the player did not play the other disc"
grep -q "member=TrackListReplaced" "$work/signals.log" || fail "no TrackListReplaced"
tracks=$(bus_get org.mpris.MediaPlayer2.TrackList Tracks)
[[ $(grep -o "'/[^']*'" <<<"$tracks" | wc -l) == 2 ]] || fail "track list after the switch: $tracks"
[[ $(pc metadata mpris:length) == 40000000 ]] || fail "metadata after the switch"
[[ $(pc metadata xesam:album) == "Evening Sky" && $(pc metadata xesam:artist) == "The Quiet Ones" \
  && $(pc metadata xesam:title) == "Tone 1" ]] \
  || fail "CD-Text after the switch: $(pc metadata)"
expect_sound "$work/other" 40,6 1 "the other disc"
if "$velmora" --disc "$work/missing.cue" >"$work/fourth.log" 2>&1; then
  fail "a launch with a missing image reported success"
fi
grep -q "cannot open the disc image" "$work/fourth.log" || fail "no reason given: $(cat "$work/fourth.log")"
# Track 1 lasts 40 s, so it still plays here however slowly the launches above ran. The bus
# answers from the player's state now; the state file is written at the next poll.
[[ $(pc status) == Playing ]] || fail "a bad image stopped the running player ($(pc status))"
wait_state 2 "media=1" "track=1 " "playing=1" || fail "a bad image disturbed the running player"

# --- --new-instance runs beside it ---
"$velmora" --new-instance --disc "$work/disc/disc.cue" --sink null >"$work/beside.log" 2>&1 &
bpid=$!
pids+=($bpid)
for _ in $(seq 50); do
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.ListNames |
    grep -q "org.mpris.MediaPlayer2.velmora.instance$bpid" && break
  sleep 0.1
done
kill -0 "$bpid" 2>/dev/null || fail "--new-instance did not start a player: $(cat "$work/beside.log")"
gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.ListNames |
  grep -q "org.mpris.MediaPlayer2.velmora.instance$bpid" || fail "--new-instance has no bus name of its own"
kill "$bpid"

# --- --skin: a skin folder or archive replaces the built-in skin; its value is no PLAY argument ---
skin="$work/Play Time"
mkdir -p "$skin"
convert -size 275x116 xc:'#2a6f9b' BMP3:"$skin/main.bmp"
VELMORA_STATE_FILE=$work/skinstate "$velmora" --new-instance --skin "$skin" --sink null \
  --disc "$work/disc/disc.cue" >"$work/skin.log" 2>&1 &
spid=$!
pids+=($spid)
for _ in $(seq 50); do grep -q "media=1" "$work/skinstate" 2>/dev/null && break; sleep 0.1; done
grep -q "media=1 playing=0" "$work/skinstate" || fail "--skin: $(cat "$work/skinstate" "$work/skin.log")"
swindow=$(xdotool search --onlyvisible --pid "$spid" --name '^Velmora$' | head -1)
[[ -n "$swindow" ]] || fail "no window of the player with --skin"
eval "$(xdotool getwindowgeometry --shell "$swindow")"
import -window root "$work/skin.png"
count=$(convert "$work/skin.png" -crop "275x116+$X+$Y" +repage -fill black +opaque '#2a6f9b' \
  -fill white -opaque '#2a6f9b' -format '%[fx:round(mean*w*h)]' info:)
((count > 5000)) || fail "--skin: only $count pixels of the skin's main image show"
kill "$spid"
# An archive named like a PLAY argument (stored: a one-colour image deflates past the ratio an
# archive may have): its skin shows and the disc does not start.
archive_dir="$work/archive/Media Player"
mkdir -p "$archive_dir"
convert -size 275x116 xc:'#9b2a6f' BMP3:"$archive_dir/MAIN.BMP"
(cd "$work/archive" && python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    z.write("Media Player/MAIN.BMP")' "$work/Media Player.wsz") || fail "cannot write the archive"
VELMORA_STATE_FILE=$work/noskinstate "$velmora" --new-instance --skin "$work/Media Player.wsz" \
  --sink null --disc "$work/disc/disc.cue" >"$work/noskin.log" 2>&1 &
npid=$!
pids+=($npid)
for _ in $(seq 50); do grep -q "media=1" "$work/noskinstate" 2>/dev/null && break; sleep 0.1; done
grep -q "media=1 playing=0" "$work/noskinstate" || fail "--skin \"Media Player.wsz\" started the disc"
nwindow=$(xdotool search --onlyvisible --pid "$npid" --name '^Velmora$' | head -1)
[[ -n "$nwindow" ]] || fail "no window of the player with --skin ARCHIVE"
eval "$(xdotool getwindowgeometry --shell "$nwindow")"
import -window root "$work/archive.png"
count=$(convert "$work/archive.png" -crop "275x116+$X+$Y" +repage -fill black +opaque '#9b2a6f' \
  -fill white -opaque '#9b2a6f' -format '%[fx:round(mean*w*h)]' info:)
((count > 5000)) || fail "--skin ARCHIVE: only $count pixels of the skin's main image show"
kill "$npid"
"$velmora" --new-instance --skin "$work/Nowhere.wsz" --sink null --disc "$work/disc/disc.cue" \
  >"$work/missing-skin.log" 2>&1 &
mpid=$!
pids+=($mpid)
for _ in $(seq 50); do grep -q "does not exist" "$work/missing-skin.log" && break; sleep 0.1; done
grep -q "Nowhere.wsz does not exist; starting with the built-in skin" "$work/missing-skin.log" \
  || fail "--skin with a missing path: $(cat "$work/missing-skin.log")"
kill "$mpid"

# --- Quit ends the player ---
pc -a stop >/dev/null 2>&1
gdbus call --session -d org.mpris.MediaPlayer2.velmora -o /org/mpris/MediaPlayer2 \
  -m org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit"
for _ in $(seq 50); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$vpid" 2>/dev/null && fail "Quit did not end the player"
wait "$vpid"
rc=$?
[[ $rc == 0 ]] || fail "the player exited with $rc after Quit"
echo PASS
