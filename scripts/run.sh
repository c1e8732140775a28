#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Velmora and runs it. Without --disc or --device it plays the built-in demo disc.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${VELMORA_BUILD_DIR:-$root/build}
for a in "$@"; do
  case "$a" in --disc|--disc=*|--device|--device=*|--help|--version) exec "$build/app/velmora" "$@";; esac
done
# The demo disc is in no database: nothing is looked up for it.
exec "$build/app/velmora" --disc "$build/resources/demo/demo.cue" --no-lookup PLAY "$@"
