#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the player names a disc from a local name service and shows the names where a
# user sees them (the window's title line, the media control's metadata with the cover), again
# from the cache once the service is gone, sends nothing with --no-lookup, and asks about a
# disc the service does not know only once.
#
#   names_e2e.sh VELMORA DISCGEN
#
# Exits 77 (skipped) when a tool is missing (under CI=true that fails).
set -uo pipefail

velmora=$1
discgen=$2

work=$(mktemp -d /tmp/velmora-names.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_require Xvfb openbox dbus-daemon gdbus playerctl python3
trap e2e_cleanup EXIT

e2e_private_session
e2e_start_xvfb
e2e_start_openbox
e2e_start_bus
export XDG_CACHE_HOME=$work/cache

"$discgen" --out "$work/disc" --tracks 12,9,7 >/dev/null || fail "velmora-discgen failed"

python3 "$(dirname "${BASH_SOURCE[0]}")/names_server.py" "$work/port" "$work/requests.log" \
  >"$work/server.log" 2>&1 &
server=$!
pids+=($server)
e2e_wait_file "$work/port" || fail "the name server did not start"
base=http://127.0.0.1:$(cat "$work/port")

state=$work/state
vpid=
start_player() {
  VELMORA_STATE_FILE=$state "$velmora" --disc "$work/disc/disc.cue" --sink null "$@" \
    >>"$work/velmora.log" 2>&1 &
  vpid=$!
  pids+=($vpid)
}
stop_player() {
  kill "$vpid" 2>/dev/null
  wait "$vpid" 2>/dev/null
}
meta() { playerctl -p velmora metadata "$1" 2>/dev/null; }
# Waits up to $1 seconds for command $2... to succeed.
wait_for() {
  local limit=$1 _
  shift
  for _ in $(seq $((limit * 20))); do "$@" && return 0; sleep 0.05; done
  return 1
}
named() {
  [[ "$(meta xesam:title)" == "Ōsaka Nights" ]] &&
    [[ "$(meta mpris:artUrl)" == file://"$XDG_CACHE_HOME"/velmora/*.front.png ]]
}
title_line() { grep -q "title=OSAKA NIGHTS                  $" "$state" 2>/dev/null; }

# --- a disc the service knows: names and cover from it ---
VELMORA_MUSICBRAINZ_URL=$base/ws/2 VELMORA_COVERART_URL=$base start_player
wait_for 10 named || fail "the media control did not get the looked-up names: $(meta xesam:title)"
wait_for 3 title_line || fail "the title line does not show the name: $(cat "$state")"
[[ "$(meta xesam:album)" == "Nordlys – Samlingen" ]] || fail "album: $(meta xesam:album)"
[[ "$(meta xesam:artist)" == "Björk feat. Īva Līna" ]] || fail "artist: $(meta xesam:artist)"
[[ "$(meta xesam:albumArtist)" == "Ada North & The Ferrymen" ]] ||
  fail "album artist: $(meta xesam:albumArtist)"
[[ "$(meta xesam:discNumber)" == 2 ]] || fail "disc number: $(meta xesam:discNumber)"
grep -q "^/ws/2/discid/[A-Za-z0-9._-]\{27\}-?inc=artist-credits+recordings&fmt=json UA=Velmora/1.0 ( " \
  "$work/requests.log" || fail "the lookup: $(cat "$work/requests.log")"
grep -q "^/release/.*/front-250 UA=Velmora/1.0 ( " "$work/requests.log" ||
  fail "the cover: $(cat "$work/requests.log")"
cover=$(meta mpris:artUrl)
[[ -s "${cover#file://}" ]] || fail "no cover at $cover"
stop_player

# --- the service gone: the names come from the cache, nothing is asked ---
kill "$server"
wait "$server" 2>/dev/null
: >"$work/requests.log"
rm -f "$state"
VELMORA_MUSICBRAINZ_URL=$base/ws/2 VELMORA_COVERART_URL=$base start_player
wait_for 10 named || fail "the cache did not name the disc: $(meta xesam:title)"
wait_for 3 title_line || fail "the title line without the service: $(cat "$state")"
stop_player
grep -q "no names" "$work/velmora.log" && fail "a line on stderr: $(cat "$work/velmora.log")"

# --- --no-lookup: neither the cache nor the service is asked; the disc's own names (the cue
# sheet's TITLE lines) ---
python3 "$(dirname "${BASH_SOURCE[0]}")/names_server.py" "$work/port2" "$work/requests.log" \
  >"$work/server.log" 2>&1 &
pids+=($!)
e2e_wait_file "$work/port2" || fail "the name server did not restart"
base=http://127.0.0.1:$(cat "$work/port2")
rm -rf "$XDG_CACHE_HOME"
rm -f "$state"
VELMORA_MUSICBRAINZ_URL=$base/ws/2 VELMORA_COVERART_URL=$base start_player --no-lookup
own_title() { grep -q "title=TONE 1 " "$state" 2>/dev/null && [[ "$(meta xesam:title)" == "Tone 1" ]]; }
wait_for 10 own_title || fail "--no-lookup: $(meta xesam:title) / $(cat "$state")"
sleep 1.5
[[ -s "$work/requests.log" ]] && fail "--no-lookup sent: $(cat "$work/requests.log")"
[[ -e "$XDG_CACHE_HOME/velmora" ]] && fail "--no-lookup wrote the cache"
stop_player

# --- a disc the service does not know: asked once (its ID, then its table), and launched again
# it sends nothing ---
python3 "$(dirname "${BASH_SOURCE[0]}")/names_server.py" "$work/port4" "$work/unknown.log" \
  unknown >"$work/server.log" 2>&1 &
pids+=($!)
e2e_wait_file "$work/port4" || fail "the name server for unknown discs did not start"
base=http://127.0.0.1:$(cat "$work/port4")
rm -rf "$XDG_CACHE_HOME"
rm -f "$state"
asked_twice() { [[ $(wc -l <"$work/unknown.log" 2>/dev/null) == 2 ]]; }
VELMORA_MUSICBRAINZ_URL=$base/ws/2 VELMORA_COVERART_URL=$base start_player
wait_for 10 asked_twice || fail "the unknown disc: $(cat "$work/unknown.log" 2>/dev/null)"
grep -q "^/ws/2/discid/-?toc=" "$work/unknown.log" || fail "no lookup by table: $(cat "$work/unknown.log")"
sleep 0.5
stop_player
VELMORA_MUSICBRAINZ_URL=$base/ws/2 VELMORA_COVERART_URL=$base start_player
wait_for 10 own_title || fail "the unknown disc launched again: $(cat "$state")"
sleep 1.5
stop_player
asked_twice || fail "the unknown disc was asked again: $(cat "$work/unknown.log")"

# --- a service that takes the request and never answers: the window keeps working and the
# player quits at once ---
python3 - "$work/port3" <<'PY' &
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
conns = []
while True:
    c, _ = s.accept()
    conns.append(c)  # read nothing, answer nothing
PY
pids+=($!)
e2e_wait_file "$work/port3" || fail "the silent server did not start"
base=http://127.0.0.1:$(cat "$work/port3")
rm -f "$state"
VELMORA_MUSICBRAINZ_URL=$base/ws/2 VELMORA_COVERART_URL=$base start_player
wait_for 10 own_title || fail "the disc's own names while the service hangs: $(cat "$state")"
sleep 2
# The window still answers the media control at once.
wait_for 1 test "$(meta xesam:title)" = "Tone 1" || fail "the media control stopped answering"
t0=$(date +%s%N)
gdbus call --session -d org.mpris.MediaPlayer2.velmora -o /org/mpris/MediaPlayer2 \
  -m org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was refused"
for _ in $(seq 100); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.01; done
kill -0 "$vpid" 2>/dev/null && fail "the player did not quit within a second of Quit"
echo "quit during a hung lookup: $((($(date +%s%N) - t0) / 1000000)) ms"
wait "$vpid" 2>/dev/null
echo "PASS"
