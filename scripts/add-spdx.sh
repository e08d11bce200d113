#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence's SPDX line at the top of every source file of the project, once:
#   C++ (.cpp, .h, .h.in under src tools tests bench fuzz):  // SPDX-License-Identifier: ...
#   shell and Python scripts, CMake files, .ci/run:           # SPDX-License-Identifier: ...
# A script's line goes right after its #! line. Files that have it are left alone, so running
# it again changes nothing.
#   scripts/add-spdx.sh           add the line where it is missing
#   scripts/add-spdx.sh --check   list the files without it; status 1 when there are any
# Usage from another folder: add-spdx.sh [--check] [ROOT] (the project's root by default).
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
licence='SPDX-License-Identifier: GPL-3.0-or-later'

# The project's files: tracked ones in a git checkout (build folders are not), else found.
list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||'
  fi
}

# The comment form a file takes, in $comment; empty for a file that does not get the line.
comment_for() {
  comment=
  case "$1" in
  fuzz/corpus/*) ;;
  src/*.cpp | src/*.h | tools/*.cpp | tools/*.h | tests/*.cpp | tests/*.h | bench/*.cpp | \
    bench/*.h | fuzz/*.cpp | fuzz/*.h | cmake/*.h.in) comment='//' ;;
  *.sh | *.py | CMakeLists.txt | */CMakeLists.txt | *.cmake | .ci/run) comment='#' ;;
  esac
}

# Whether the line is already at the top (first line, or second after a #! line); reads
# the first two lines into $first and $second. Builtins only: this runs for every file.
has_line() {
  first= second=
  { IFS= read -r first || true; IFS= read -r second || true; } <"$1"
  [[ "$first" == *"$licence"* ]] || { [[ "$first" == '#!'* ]] && [[ "$second" == *"$licence"* ]]; }
}

lacking=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  comment_for "$file"
  [ -n "$comment" ] || continue
  has_line "$file" && continue
  if [ "$check" -eq 1 ]; then
    echo "no SPDX line: $file"
    lacking=$((lacking + 1))
    continue
  fi
  tmp=$(mktemp "$file.spdx.XXXXXX")
  if [[ "$first" == '#!'* ]]; then
    { sed -n 1p "$file"; echo "$comment $licence"; sed 1d "$file"; } >"$tmp"
  else
    { echo "$comment $licence"; cat "$file"; } >"$tmp"
  fi
  chmod --reference="$file" "$tmp"
  mv "$tmp" "$file"
  echo "added: $file"
done < <(list_files | LC_ALL=C sort)

if [ "$check" -eq 1 ] && [ "$lacking" -ne 0 ]; then
  echo "$lacking file(s) without the SPDX line; scripts/add-spdx.sh adds it" >&2
  exit 1
fi
exit 0
