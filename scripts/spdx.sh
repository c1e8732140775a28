#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, build and script file of the tree names its licence in its first lines.
#   scripts/spdx.sh          lists the files that do not, and fails if there are any
#   scripts/spdx.sh --add    adds the line to them (after a #! line, in the file's comment style)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }
tag="SPDX-License-Identifier: GPL-3.0-or-later"

# The files that carry the line, and the comment that holds it.
comment_for() {
  case $1 in
    *.cpp | *.h | *.c) echo "//" ;;
    *.sh | *.py | *.txt | *.cmake | .ci/run | *.supp | *.dict) echo "#" ;;
    *) echo "" ;;
  esac
}

missing=()
while IFS= read -r f; do
  [[ -f "$f" ]] || continue
  c=$(comment_for "$f")
  [[ -n "$c" ]] || continue
  head -3 "$f" | grep -q "SPDX-License-Identifier:" || missing+=("$f")
done < <(git ls-files --cached --others --exclude-standard)

if [[ "${1:-}" == "--add" ]]; then
  for f in "${missing[@]}"; do
    c=$(comment_for "$f")
    if head -1 "$f" | grep -q '^#!'; then
      sed -i "1a $c $tag" "$f"
    else
      sed -i "1i $c $tag" "$f"
    fi
  done
  echo "added the licence line to ${#missing[@]} files"
  exit 0
fi
if ((${#missing[@]})); then
  printf 'no SPDX-License-Identifier line: %s\n' "${missing[@]}"
  exit 1
fi
echo "every source and script file names its licence"
