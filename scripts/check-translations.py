#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the catalogues in translations/: no entry unfinished or obsolete, and nothing that
# lupdate would add (a text in the code that a catalogue lacks). Each catalogue is updated in
# a copy, so the tree is left alone.
#   scripts/check-translations.py [LUPDATE] [FOLDER ...]
# LUPDATE defaults to Qt 6's, the folders to the build's VELMORA_TRANSLATED_FOLDERS. Without
# lupdate: exit 77 (skip), a failure under CI=true.
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def translated_folders():
    """The folders lupdate reads, as the build names them (VELMORA_TRANSLATED_FOLDERS)."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"set\(VELMORA_TRANSLATED_FOLDERS ([^)]*)\)", f.read())
    return found.group(1).split()


def entries(path):
    """(context, source, type) of every message of a .ts file."""
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            kind = message.find("translation").get("type", "")
            yield name, message.findtext("source"), kind


def main():
    lupdate = sys.argv[1] if len(sys.argv) > 1 else "/usr/lib/qt6/bin/lupdate"
    folders = sys.argv[2:] or translated_folders()
    if not shutil.which(lupdate):
        print(f"check-translations: {lupdate} is not installed (qt6-l10n-tools)")
        return 1 if os.environ.get("CI") == "true" else 77
    catalogues = sorted(f for f in os.listdir(os.path.join(ROOT, "translations"))
                        if f.endswith(".ts"))
    if not catalogues:
        print("check-translations: no catalogue in translations/")
        return 1
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        for name in catalogues:
            original = os.path.join(ROOT, "translations", name)
            for context, source, kind in entries(original):
                if kind:
                    faults.append(f"{name}: {kind} entry {context}: {source!r}")
            copy = os.path.join(tmp, name)
            shutil.copy(original, copy)
            run = subprocess.run([lupdate, "-I", ".", "-locations", "none", *folders, "-ts", copy],
                                 cwd=ROOT, capture_output=True, text=True)
            if run.returncode != 0:
                faults.append(f"{name}: lupdate failed:\n{run.stdout}{run.stderr}")
                continue
            before = {(c, s) for c, s, _ in entries(original)}
            for context, source, kind in entries(copy):
                if (context, source) not in before:
                    faults.append(f"{name}: lacks {context}: {source!r} (run lupdate, then translate)")
                elif kind in ("vanished", "obsolete"):
                    faults.append(f"{name}: {context}: {source!r} is no longer in the code")
            found = re.search(r"Found (\d+) source text", run.stdout)
            if not found or int(found.group(1)) == 0:
                faults.append(f"{name}: lupdate found no texts:\n{run.stdout}{run.stderr}")
    for f in faults:
        print(f)
    if not faults:
        print(f"check-translations: {', '.join(catalogues)} complete")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
