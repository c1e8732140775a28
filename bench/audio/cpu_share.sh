#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU share of playing through the engine's PulseAudio sink, beside paplay of the same audio,
# each with the share of the sound server while it plays, in interleaved rounds; then the ratio
# of the pairs (player + server against paplay + server). Also playing with no server to reach
# (the output retries in the background) against playing silently without trying. Runs its own
# private server with a null sink, so it needs no sound card and leaves the user's server alone.
#   bench/audio/cpu_share.sh [build-dir] [seconds] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
seconds=${2:-20}
rounds=${3:-3}
player=$build/bench/audio/velmora_play
for tool in pulseaudio pactl paplay; do
  command -v "$tool" >/dev/null || { echo "cpu_share: $tool is not installed" >&2; exit 2; }
done
[ -x "$player" ] || { echo "cpu_share: build $player first" >&2; exit 2; }

dir=$(mktemp -d /tmp/velmora-cpu-XXXXXX)
export HOME=$dir XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir PULSE_STATE_PATH=$dir \
  PULSE_CONFIG_PATH=$dir XDG_CONFIG_HOME=$dir
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --system=false \
  -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
  -L "module-null-sink sink_name=velmora_bench rate=44100 format=s16le channels=2" \
  >"$dir/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$dir"' EXIT
export PULSE_SERVER=unix:$dir/native
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/dev/null

# Nanoseconds on the CPU of every thread of a process (empty once it is gone).
cpu_ns() {
  local sum=0 run rest f
  for f in /proc/"$1"/task/*/schedstat; do
    read -r run rest <"$f" 2>/dev/null || return 0
    sum=$((sum + run))
  done
  echo "$sum"
}

# measure NAME COMMAND...: runs the command to its end and prints its share and the server's.
measure() {
  local name=$1
  shift
  local s0 t0 pid last=0 v t1 s1
  s0=$(cpu_ns $server)
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  while kill -0 $pid 2>/dev/null; do
    v=$(cpu_ns $pid)
    [ -n "$v" ] && [ "$v" -gt "$last" ] && last=$v
    sleep 0.1
  done
  wait $pid || echo "cpu_share: $name exited with $?" >&2
  t1=$(date +%s%N)
  s1=$(cpu_ns $server)
  awk -v n="$name" -v p="$last" -v s="$((s1 - s0))" -v t="$((t1 - t0))" 'BEGIN {
    printf "%-14s %6.1f s   player %7.3f %% (%6.1f ms)   server %7.3f %% (%6.1f ms)\n",
      n, t / 1e9, 100 * p / t, p / 1e6, 100 * s / t, s / 1e6 }'
  pair_ns=$((last + s1 - s0))
}

"$player" --write-raw "$dir/audio.raw" "$seconds"
echo "CPU share of one core, $seconds s of CD audio on a private server's null sink:"
ratios=()
for round in $(seq "$rounds"); do
  measure velmora_play "$player" --raw "$dir/audio.raw" pulse
  ours=$pair_ns
  measure paplay paplay --raw --format=s16le --rate=44100 --channels=2 "$dir/audio.raw"
  ratios+=("$(awk -v a="$ours" -v b="$pair_ns" 'BEGIN { printf "%.2f", a / b }')")
done
echo "player + server against paplay + server, per round: ${ratios[*]}"

# No server to reach: the sound output retries in the background while the disc plays
# silently; the floor is the same player told to play silently.
echo "No server reachable:"
for round in $(seq "$rounds"); do
  PULSE_SERVER=unix:$dir/nobody-here measure velmora_play-none "$player" --raw "$dir/audio.raw" auto
  measure velmora_play-null "$player" --raw "$dir/audio.raw" null
done
