#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for a short while (default 20 s).
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
"$root/scripts/install-deps.sh" --test
build=${VELMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF >/dev/null
targets=(mci_fuzz bmp_reader_fuzz velmora_cue_fuzz skin_archive_fuzz velmora_names_fuzz)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
# Each target runs on a core of its own, as many at once as there are cores: a fuzzer is one
# process on one core, so the time each gets is the same as when they run one after another.
fuzz_one() {
  local t=$1 exe len=4096 seeds=()
  exe=$(find "$build" -type f -name "$t" -perm -u+x | head -n 1)
  mkdir -p "$corpus/$t"
  # The archive reader starts from the real archives (the seed files are only read).
  if [[ "$t" == skin_archive_fuzz ]]; then
    len=262144
    wsz=${VELMORA_SHARED_DIR:-$root/../shared}/realskins/wsz
    [[ -d "$wsz" ]] && seeds=("$wsz")
  fi
  # The answer parser starts from the answers the tests serve.
  if [[ "$t" == velmora_names_fuzz ]]; then
    len=16384
    seeds=("$root/tests/names/answers")
  fi
  echo "fuzzing $t for ${seconds}s"
  local rc=0
  "$exe" -max_total_time="$seconds" -max_len="$len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=0 "$corpus/$t" "${seeds[@]}" >"$corpus/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$corpus/$t.rc"
}
cores=$(nproc)
for t in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= cores )); do wait -n || true; done
  fuzz_one "$t" &
done
wait
status=0
for t in "${targets[@]}"; do
  if [[ "$(cat "$corpus/$t.rc" 2>/dev/null)" != 0 ]]; then
    echo "$t found a fault:"
    tail -n 40 "$corpus/$t.log"
    status=1
  fi
done
exit $status
