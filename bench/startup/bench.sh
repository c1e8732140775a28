#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up and running cost of the player against its floors, side by side in one run, under
# Xvfb with openbox, a tray (trayer) and a private PulseAudio server with a null sink:
#
#   first paint: time from exec to the main window's first paint, median of 15 starts taken in
#     turn with the bare Qt floor program (bench/startup/floor.cpp), with the pulse sink and,
#     for reference, the null sink;
#   idle: RSS and CPU over SECONDS with the disc loaded, beside the floor program;
#   playing: CPU of the player and of the sound server over SECONDS while the player plays
#     one track, then the same for paplay playing the same track on the same server, in
#     turns, ROUNDS times;
#   screen reader: the player's CPU while it plays on a session bus with an accessibility bus,
#     without and with an AT-SPI client that reads its tree and listens to every event.
#
# CPU is the time on a CPU of every thread of a process, in nanoseconds
# (/proc/PID/task/*/schedstat), not clock ticks. The player is checked to be playing through
# the sink asked for (a stream named Velmora on the server); the bench fails when it is not.
#
#   bench.sh BUILD_DIR [SECONDS [ROUNDS]]   (SECONDS: the measuring spans, default 30;
#                                            ROUNDS: turns of player and paplay, default 3)
set -uo pipefail

build=$1
span=${2:-30}
rounds=${3:-3}
starts=15  # at least 9; more make the median steadier on a busy machine
velmora=$build/app/velmora
floor=$build/bench/startup/velmora_floor
discgen=$build/tools/discgen/velmora-discgen
for f in "$velmora" "$floor" "$discgen"; do [[ -x "$f" ]] || { echo "missing $f"; exit 1; }; done
for tool in Xvfb openbox trayer pulseaudio pactl paplay python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done

work=$(mktemp -d /tmp/velmora-bench.XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM
# The disc's names are looked up at a closed port on the loopback: the cost of trying, and
# nothing leaves the machine.
export VELMORA_MUSICBRAINZ_URL=http://127.0.0.1:9/ws/2 VELMORA_COVERART_URL=http://127.0.0.1:9

exec 3>"$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -s "$work/displayfd" ]] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=:$(head -1 "$work/displayfd")
openbox >/dev/null 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
pids+=($!)
sock=$work/pulse.sock
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
  -L "module-null-sink sink_name=bench rate=44100 format=s16le channels=2" \
  -L "module-native-protocol-unix socket=$sock auth-anonymous=1" >/dev/null 2>&1 &
pulse=$!
pids+=($pulse)
export PULSE_SERVER=unix:$sock
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
# Track 1 outlasts a measuring span; its audio is the first part of the BIN file.
track_sectors=$(((span + 8) * 75))
"$discgen" --out "$work/disc" --tracks "${track_sectors}f,300f" >/dev/null
head -c $((track_sectors * 2352)) "$work/disc/disc.bin" >"$work/track1.raw"
sleep 1

# Nanoseconds on a CPU of all threads of a process so far (threads that ended are counted by
# the kernel in the process's own line only, so every measured process outlives its span).
cpu_ns() {
  local sum=0 run rest f
  for f in /proc/"$1"/task/*/schedstat; do
    read -r run rest <"$f" 2>/dev/null || continue
    sum=$((sum + run))
  done
  echo "$sum"
}
now_ns() { date +%s%N; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

# Seconds from exec to the first paint of one start.
paint_once() {
  rm -f "$work/painted"
  local start p
  start=$(date +%s.%N)
  VELMORA_FIRST_PAINT_FILE=$work/painted "$@" >/dev/null 2>&1 &
  p=$!
  for _ in $(seq 500); do [[ -s "$work/painted" ]] && break; sleep 0.01; done
  python3 -c "print($(cat "$work/painted" 2>/dev/null || echo 1e9) - $start)"
  kill $p
  wait $p 2>/dev/null
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "measuring first paint ($starts starts each, in turn)..."
: >"$work/paint_floor"
: >"$work/paint_velmora"
: >"$work/paint_null"
for _ in $(seq $starts); do
  paint_once "$floor" >>"$work/paint_floor"
  paint_once "$velmora" --disc "$work/disc/disc.cue" --sink pulse >>"$work/paint_velmora"
  paint_once "$velmora" --disc "$work/disc/disc.cue" --sink null >>"$work/paint_null"
done
paint_floor=$(median <"$work/paint_floor")
paint_velmora=$(median <"$work/paint_velmora")
paint_null=$(median <"$work/paint_null")

echo "measuring ${span} s idle (both at once)..."
"$floor" >/dev/null 2>&1 &
fp=$!
pids+=($fp)
"$velmora" --disc "$work/disc/disc.cue" --sink pulse >"$work/idle.log" 2>&1 &
vp=$!
pids+=($vp)
sleep 3
f0=$(cpu_ns $fp) v0=$(cpu_ns $vp) t0=$(now_ns)
sleep "$span"
f1=$(cpu_ns $fp) v1=$(cpu_ns $vp) t1=$(now_ns)
idle_ns=$((t1 - t0))
rss_floor=$(rss_kib $fp) rss_velmora=$(rss_kib $vp)
kill $fp $vp
wait $fp $vp 2>/dev/null

# The stream a playing client has on the server: "Velmora" for the player.
stream_of() { pactl list sink-inputs 2>/dev/null | grep -o 'application.name = "[^"]*"' | head -1; }

# Playing: the player and paplay of the same track take turns, ROUNDS spans each, so that
# both see the same machine; the ratio is taken per round (the pair measured side by side)
# and its median reported.
play_span() {  # pid -> "process_ns server_ns span_ns"
  local p=$1 c0 c1 s0 s1 t0 t1
  sleep 3
  c0=$(cpu_ns $p) s0=$(cpu_ns $pulse) t0=$(now_ns)
  sleep "$span"
  c1=$(cpu_ns $p) s1=$(cpu_ns $pulse) t1=$(now_ns)
  echo "$((c1 - c0)) $((s1 - s0)) $((t1 - t0))"
}
: >"$work/playing"
stream=
for r in $(seq "$rounds"); do
  echo "measuring ${span} s playing, round $r of $rounds: the player, then paplay..."
  "$velmora" --disc "$work/disc/disc.cue" --sink pulse PLAY >"$work/play.log" 2>&1 &
  pp=$!
  pids+=($pp)
  player_row=$(play_span $pp)
  # Every round must have played through the pulse sink.
  [[ -z "$stream" || "$stream" == 'application.name = "Velmora"' ]] && stream=$(stream_of)
  rss_playing=$(rss_kib $pp)
  kill $pp
  wait $pp 2>/dev/null
  sleep 1
  paplay --raw --format=s16le --rate=44100 --channels=2 "$work/track1.raw" >/dev/null 2>&1 &
  ap=$!
  pids+=($ap)
  paplay_row=$(play_span $ap)
  kill $ap
  wait $ap 2>/dev/null
  sleep 1
  echo "$player_row $paplay_row" >>"$work/playing"
done

# The same play on a session bus with an accessibility bus: first with nobody asking for the
# player's tree, then with a client that reads the tree once and listens to every event, as a
# screen reader does (Qt is told to export as it does when one asks). Skipped without
# at-spi2-core and the system Python's AT-SPI library.
atspi=/usr/libexec/at-spi-bus-launcher
a11y_plain=-1 a11y_reader=-1 a11y_events=-1
if [[ -x "$atspi" ]] && command -v gdbus >/dev/null &&
  /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >/dev/null 2>&1 &
  pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
  for _ in $(seq 50); do [[ -S "$work/bus" ]] && break; sleep 0.1; done
  "$atspi" --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  pids+=($launcher)
  for _ in $(seq 50); do
    gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  for child in $(pgrep -P "$launcher"); do pids+=("$child"); done
  # CPU of the player over one span while it plays, in nanoseconds.
  play_cpu() {
    "$velmora" --disc "$work/disc/disc.cue" --sink pulse PLAY >"$work/a11y.log" 2>&1 &
    local p=$! c0 c1
    pids+=($p)
    sleep 3
    [[ -n "${1:-}" ]] && "$1" "$p"
    c0=$(cpu_ns $p) t0=$(now_ns)
    sleep "$span"
    c1=$(cpu_ns $p) t1=$(now_ns)
    echo "$(((c1 - c0) * 1000000 / (t1 - t0)))" >"$work/a11y.cpu"  # ppm of a core
    kill $p
    wait $p 2>/dev/null
    sleep 1
  }
  listen() {
    /usr/bin/python3 - "$1" "$((span + 2))" >"$work/a11y.events" 2>/dev/null <<'PY' &
import sys, gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib
pid, seconds = int(sys.argv[1]), int(sys.argv[2])
def walk(o):
    o.get_name(), o.get_role_name(), o.get_state_set()
    for i in range(o.get_child_count()):
        walk(o.get_child_at_index(i))
d = Atspi.get_desktop(0)
for i in range(d.get_child_count()):
    a = d.get_child_at_index(i)
    if a is not None and a.get_process_id() == pid:
        walk(a)
seen = []
def on_event(e):
    try:
        if e.source.get_process_id() == pid:
            seen.append(e.type)
    except GLib.Error:
        pass
listener = Atspi.EventListener.new(on_event)
for kind in ("object:", "focus:", "window:"):
    listener.register(kind)
loop = GLib.MainLoop()
GLib.timeout_add(seconds * 1000, loop.quit)
loop.run()
print(len(seen))
PY
    pids+=($!)
    sleep 1
  }
  echo "measuring ${span} s playing on a session bus, no screen reader..."
  play_cpu
  a11y_plain=$(cat "$work/a11y.cpu")
  echo "measuring ${span} s playing on a session bus, a screen reader listening..."
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 play_cpu listen
  a11y_reader=$(cat "$work/a11y.cpu")
  sleep 2
  a11y_events=$(cat "$work/a11y.events" 2>/dev/null || echo -1)
  unset DBUS_SESSION_BUS_ADDRESS
fi

python3 - <<EOF
def pct(ns, span_ns):
    return 100.0 * ns / span_ns
rows = [
    ("first paint (ms, median of $starts)", $paint_floor * 1000, $paint_velmora * 1000),
    ("RSS after $span s idle (MiB)", $rss_floor / 1024, $rss_velmora / 1024),
    ("CPU idle (% of a core)", pct($f1 - $f0, $idle_ns), pct($v1 - $v0, $idle_ns)),
]
print("%-42s %10s %10s %8s" % ("", "floor", "velmora", "ratio"))
for name, f, v in rows:
    ratio = v / f if f > 0 else float("inf")
    print("%-42s %10.3f %10.3f %8.2f" % (name, f, v, ratio))
def median(values):
    values = sorted(values)
    return values[(len(values) - 1) // 2]
spans = [[int(v) for v in line.split()] for line in open("$work/playing")]
rounds = []  # (player, server, paplay, its server), % of a core
for p, s, t, a, r, u in spans:
    rounds.append((pct(p, t), pct(s, t), pct(a, u), pct(r, u)))
print("%-42s %10s %10s" % ("CPU playing (% of a core, median)", "paplay", "velmora"))
print("%-42s %10.4f %10.4f" % ("  player", median(x[2] for x in rounds),
                                 median(x[0] for x in rounds)))
print("%-42s %10.4f %10.4f" % ("  sound server", median(x[3] for x in rounds),
                                 median(x[1] for x in rounds)))
ratios = [(x[0] + x[1]) / (x[2] + x[3]) if x[2] + x[3] > 0 else float("inf") for x in rounds]
print("playing against paplay (player + server): %.2fx median of %d rounds (%s; goal <= 3x)"
      % (median(ratios), len(ratios), " ".join("%.2f" % x for x in ratios)))
print("%-42s %10s %10.2f" % ("RSS playing (MiB)", "", $rss_playing / 1024))
print("first paint ratio %.2f with --sink pulse (goal <= 1.20), %.2f with --sink null"
      % ($paint_velmora / $paint_floor, $paint_null / $paint_floor))
if $a11y_plain >= 0:
    plain, reader = $a11y_plain / 10000.0, $a11y_reader / 10000.0
    print("%-42s %10s %10s" % ("CPU playing on a session bus (% of a core)", "no reader", "reader"))
    print("%-42s %10.4f %10.4f" % ("  player", plain, reader))
    print("screen reader: %+.4f %% of a core (goal <= 0.02), %d events in %d s"
          % (reader - plain, $a11y_events, $span + 2))
else:
    print("screen reader: not measured (at-spi2-core or the AT-SPI client library missing)")
EOF
if [[ "$stream" == 'application.name = "Velmora"' ]]; then
  echo "sink used: pulse (a stream named Velmora on the server)"
else
  echo "sink used: not pulse (the server shows ${stream:-no stream}); player said:"
  cat "$work/play.log"
  exit 1
fi
