#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tests of the threaded parts (audio sinks and engine, aux volume, drives, the
# "cdaudio" device and the CD device over it, the disc-name lookup that loads on a worker)
# with ThreadSanitizer and runs them, after the canaries of tests/tsan/, which must be reported.
#   scripts/tsan.sh            build folder build-tsan (or $VELMORA_BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --test
build=${VELMORA_BUILD_DIR:-$root/build-tsan}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=ON \
  -DVELMORA_BENCH=OFF >/dev/null
folders=(tests/audio tests/aux tests/drive tests/mci tests/cd tests/names)
targets=(velmora_audio_tests velmora_audio_pulse_tests velmora_audio_scenario_tests
  velmora_audio_start_tests velmora_audio_deemphasis_tests
  velmora_aux_tests velmora_drive_tests mci_tests mci_tool_tests mci_player_tests
  velmora_cd_tests velmora_cd_image_tests velmora_names_tests velmora_names_drive_tests
  velmora_tsan_canary_pool velmora_tsan_canary_pulse)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
export VELMORA_SHARED_DIR=${VELMORA_SHARED_DIR:-$root/../shared}
# A report is a failure; what happens inside libpulse, Qt and GLib, which are not instrumented,
# is left out (tests/tsan.supp says what and why).
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp"
status=0
# Races planted on purpose (tests/tsan/): each must be reported, on its own variable, or the
# suppressions hide our own code behind the libraries.
for canary in pool:canaryPoolShared pulse:canaryPulseShared; do
  name=${canary%%:*} shared=${canary#*:} rc=0
  out=$(timeout 60 "$build/tests/tsan/velmora_tsan_canary_$name" 2>&1) || rc=$?
  if [[ $rc -eq 66 && $out == *"WARNING: ThreadSanitizer: data race"* && $out == *"'$shared'"* ]]; then
    echo "canary $name: reported, as it must be"
  else
    printf '%s\n' "$out"
    echo "canary $name: ThreadSanitizer did not report the planted race (exit $rc)" >&2
    status=1
  fi
done
# The end-to-end scripts need the whole program, which this build leaves out. Of the level
# tests of a pre-emphasised disc one row runs here: the filter on, read from a cue sheet; the
# others repeat its threads with another reader or the filter off. The start table runs on
# PulseAudio: on PipeWire's pulse server the same client code runs in the same threads. What is
# left out here runs in the plain build. (A row's name goes on with its parameter's print.)
skip='_e2e$|DeemphasisSound\..*/(cue_sheet_off|cdrdao_toc)|SoundStartScenario\..*_PipeWire'
for f in "${folders[@]}"; do
  ctest --test-dir "$build/$f" -E "$skip" --output-on-failure --parallel "$(nproc)" --timeout 300 || status=1
done
exit $status
