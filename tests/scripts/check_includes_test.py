#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""scripts/check-includes.py against small trees written here: each case one include between
two folders of a map with levels, parts, a sideways arrow and folders outside it."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-includes.py")

MAP = """# Working on it

## The map

```
top/        the top, which names low/ and mid1/ in its text
  \u2193
mid1/       one of two at a level
mid2/       the other, which may include its neighbour (\u2192 mid1/)
  \u2193
plat/       a layer of parts:
  p1/       upper part
    \u2193
  p2/       lower part
  p2b/      beside it
low/        at plat's level
```
"""

# includer, included, None when allowed or the words its refusal must hold
CASES = [
    ("top/a.cpp", "mid1/x.h", None),
    ("top/a.cpp", "low/b.h", None),
    ("mid1/x.cpp", "plat/p2/c.h", None),
    ("low/b.cpp", "top/a.h", "top/ sits above low/"),
    ("mid1/x.cpp", "mid2/y.h", "mid2/ sits beside mid1/ and no arrow"),
    ("mid2/y.cpp", "mid1/x.h", None),
    ("plat/p1/a.cpp", "plat/p2/b.h", None),
    ("plat/p2/b.cpp", "plat/p1/a.h", "sits above plat/p2/"),
    ("plat/p2/b.cpp", "plat/p2b/c.h", "sits beside plat/p2/"),
    ("plat/p2b/c.cpp", "low/d.h", "sits beside plat/"),
    ("plat/new/x.cpp", "plat/p2/b.h", "plat/new/"),
    ("top/a.cpp", "tests/t.h", "tests/ is not in the map"),
    ("tests/t.cpp", "top/a.h", None),
    ("tests/t.cpp", "tools/g.h", None),
]


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


def run(root):
    done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    failures = []
    for includer, included, refusal in CASES:
        with tempfile.TemporaryDirectory() as root:
            write(root, "HACKING.md", MAP)
            write(root, included, "#pragma once\n")
            write(root, includer, '// one\n#include "%s"\n' % included)
            code, out = run(root)
        what = "%s -> %s" % (includer, included)
        if refusal is None:
            if code != 0:
                failures.append("%s: refused (%d): %s" % (what, code, out.strip()))
            continue
        line = 'layering: %s:2: #include "%s": ' % (includer, included)
        printed = [l for l in out.splitlines() if l.startswith(line)]
        if code != 1 or len(printed) != 1 or refusal not in printed[0]:
            failures.append("%s: exit %d, not 1 with one line %r saying %r:\n%s"
                            % (what, code, line, refusal, out.strip()))
    with tempfile.TemporaryDirectory() as root:
        write(root, "top/a.cpp", "\n")
        code, out = run(root)
        if code != 2 or "HACKING.md" not in out:
            failures.append("a tree without a map: exit %d: %s" % (code, out.strip()))
    for f in failures:
        print("FAIL: " + f)
    print("%d of %d cases as they should be" % (len(CASES) + 1 - len(failures), len(CASES) + 1))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
