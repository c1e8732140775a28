#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Velmora and runs every test headless (Qt's offscreen platform).
#   scripts/test.sh              normal build
#   VELMORA_SANITIZE=1 scripts/test.sh   with AddressSanitizer and UBSan (separate build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --test
extra=()
ctest_extra=()
if [[ "${VELMORA_SANITIZE:-0}" == 1 ]]; then
  export VELMORA_BUILD_DIR=${VELMORA_BUILD_DIR:-$root/build-asan}
  extra+=(-DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF)
  # The sound scenario tables judge timing against the real clock, which a sanitized program
  # cannot keep; they run in the plain build (timed) and under ThreadSanitizer (for races).
  # The plain_only tests judge pixels or levels whose code runs under the sanitizer in the unit
  # tests (each CMakeLists says which); they run in the plain build.
  ctest_extra+=(--label-exclude 'sound_scenario|plain_only')
fi
if [[ "${VELMORA_FUZZ:-0}" == 1 ]]; then
  extra+=(-DVELMORA_FUZZ=ON)
fi
"$root/scripts/build.sh" "${extra[@]}"
build=${VELMORA_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
export VELMORA_SHARED_DIR=${VELMORA_SHARED_DIR:-$root/../shared}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300 "${ctest_extra[@]}"
