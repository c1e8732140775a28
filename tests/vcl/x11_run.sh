#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs PROGRAM on a private X server with openbox as its window manager (xvfb-run ends both).
#
#   x11_run.sh PROGRAM [ARGUMENT...]
#
# Exits 77 (skipped) when xvfb-run or openbox is missing (under CI=true that fails).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_require xvfb-run openbox
exec xvfb-run -a -s "-screen 0 640x480x24" \
  sh -c 'openbox --sm-disable >/dev/null 2>&1 & exec "$@"' sh "$@"
