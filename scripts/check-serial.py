#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that the tests timed against the real clock run alone, as their CMakeLists say.

Such a test plays through a private sound server and judges what was heard when; beside
another one (a second server and player on the same cores) the server itself glitches, and
the test fails for what is not the player's doing. ctest runs them alone only if RUN_SERIAL
reached them: a list value among gtest_discover_tests' PROPERTIES (two ENVIRONMENT entries)
shifts every property after it, and RUN_SERIAL and TIMEOUT are then silently lost.

Every test of the executables named below, and every test named in SCRIPTS, must be
RUN_SERIAL in ctest's own view of the build; each one that is not is printed, and the exit
status is 1.

Usage: scripts/check-serial.py BUILD_DIR
"""
import json
import os
import subprocess
import sys

TIMED_EXECUTABLES = (
    "velmora_audio_pulse_tests",
    "velmora_audio_scenario_tests",
    "velmora_audio_start_tests",
)
SCRIPTS = ("velmora_e2e", "velmora_e2e_pipewire", "velmora_access_e2e", "velmora_mpris_e2e",
           "velmora_soak")


def main():
    build = sys.argv[1]
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                           capture_output=True, text=True, check=True).stdout
    tests = json.loads(shown)["tests"]
    timed = 0
    wrong = []
    for test in tests:
        command = test.get("command") or [""]
        if os.path.basename(command[0]) not in TIMED_EXECUTABLES and test["name"] not in SCRIPTS:
            continue
        timed += 1
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        if props.get("RUN_SERIAL") is not True:
            wrong.append(test["name"])
    if timed == 0:
        print("no timed tests found in %s" % build)
        return 1
    for name in wrong:
        print("not RUN_SERIAL: %s" % name)
    print("%d timed tests, %d not run alone" % (timed, len(wrong)))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
