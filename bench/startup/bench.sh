#!/usr/bin/env bash
# Start-up and idle cost of the player against a bare Qt 6 floor program, side by side in
# one run, under Xvfb with openbox, a tray (trayer) and a private PulseAudio server:
#
#   time from exec to the main window's first paint (median of 5 starts),
#   RSS after 30 s idle, CPU over 30 s idle (the 1 s poll running), and CPU over 30 s
#   playing, for the player and for the sound server.
#
#   bench.sh BUILD_DIR [SECONDS]      (SECONDS: the measuring spans, default 30)
set -uo pipefail

build=$1
span=${2:-30}
velmora=$build/app/velmora
floor=$build/bench/startup/velmora_floor
discgen=$build/tools/discgen/velmora-discgen
for f in "$velmora" "$floor" "$discgen"; do [[ -x "$f" ]] || { echo "missing $f"; exit 1; }; done
for tool in Xvfb openbox trayer pulseaudio pactl python3; do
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
"$discgen" --out "$work/disc" --tracks 300,300 >/dev/null
sleep 1

# Seconds from exec to the first paint, median of 5.
first_paint() {
  local times=()
  for _ in 1 2 3 4 5; do
    rm -f "$work/painted"
    local start
    start=$(date +%s.%N)
    VELMORA_FIRST_PAINT_FILE=$work/painted "$@" >/dev/null 2>&1 &
    local p=$!
    for _ in $(seq 200); do [[ -s "$work/painted" ]] && break; sleep 0.01; done
    times+=("$(python3 -c "print($(cat "$work/painted") - $start)")")
    kill $p
    wait $p 2>/dev/null
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}

# CPU seconds (user + system) of a process so far.
cpu() { python3 -c "
import os
f = open('/proc/$1/stat').read().rsplit(')', 1)[1].split()
print((int(f[11]) + int(f[12])) / os.sysconf('SC_CLK_TCK'))"; }
rss_kib() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

echo "measuring first paint..."
paint_floor=$(first_paint "$floor")
paint_velmora=$(first_paint "$velmora" --disc "$work/disc/disc.cue" --sink pulse)

echo "measuring ${span} s idle (both at once)..."
"$floor" >/dev/null 2>&1 &
fp=$!
pids+=($fp)
"$velmora" --disc "$work/disc/disc.cue" --sink pulse >"$work/idle.log" 2>&1 &
vp=$!
pids+=($vp)
sleep 3
f0=$(cpu $fp) v0=$(cpu $vp)
sleep "$span"
f1=$(cpu $fp) v1=$(cpu $vp)
rss_floor=$(rss_kib $fp) rss_velmora=$(rss_kib $vp)
kill $fp $vp
wait $fp $vp 2>/dev/null

echo "measuring ${span} s playing..."
"$velmora" --disc "$work/disc/disc.cue" --sink pulse PLAY >"$work/play.log" 2>&1 &
pp=$!
pids+=($pp)
sleep 3
p0=$(cpu $pp) s0=$(cpu $pulse)
sleep "$span"
p1=$(cpu $pp) s1=$(cpu $pulse)
rss_playing=$(rss_kib $pp)
kill $pp
wait $pp 2>/dev/null

python3 - <<EOF
span = $span
rows = [
    ("first paint (ms, median of 5)", $paint_floor * 1000, $paint_velmora * 1000),
    ("RSS after %d s idle (MiB)" % span, $rss_floor / 1024, $rss_velmora / 1024),
    ("CPU idle over %d s (%% of a core)" % span, ($f1 - $f0) / span * 100, ($v1 - $v0) / span * 100),
]
print("%-38s %10s %10s %8s" % ("", "floor", "velmora", "ratio"))
for name, f, v in rows:
    ratio = v / f if f > 0 else float("inf")
    print("%-38s %10.2f %10.2f %8.2f" % (name, f, v, ratio))
print("%-38s %10s %10.3f" % ("CPU playing, player (% of a core)", "", ($p1 - $p0) / span * 100))
print("%-38s %10s %10.3f" % ("CPU playing, sound server (% of a core)", "", ($s1 - $s0) / span * 100))
print("%-38s %10s %10.2f" % ("RSS playing (MiB)", "", $rss_playing / 1024))
EOF
echo "sink used: $(head -1 "$work/play.log" 2>/dev/null || true)"
