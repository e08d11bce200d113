#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# help2man runs this in place of the program named by RQ517_MAN_PROGRAM, so that the manual
# page is made from the program's own --help and --version:
#   help-for-man.sh --version    the program's --version
#   help-for-man.sh --help       the program's --help with its usage lines in the form
#                                help2man reads ("Usage:", then "  or:" for each further
#                                form); a command list (two-space indented lines starting
#                                with a lower-case command word) is left out, as each
#                                command gets its own part of the page.
#   help-for-man.sh --commands   for a program with commands, a [COMMANDS] include section
#                                in roff, made from each command's --help
set -eu
program=${RQ517_MAN_PROGRAM:?RQ517_MAN_PROGRAM names the program}
export QT_QPA_PLATFORM=offscreen

case "${1:-}" in
--version)
  exec "$program" --version
  ;;
--help)
  help=$("$program" --help)
  printf '%s\n' "$help" | awk -v prog="$(basename "$program")" '
    # The first paragraph is the usage: join its continuation lines, one form per line.
    NR == 1 { sub(/^[Uu]sage:[ ]*/, ""); usage[n = 1] = $0; inusage = 1; next }
    inusage && /^[ ]*$/ { inusage = 0; flush(); blank = 1; next }
    inusage && /^[ ]+[^ ]/ {
      line = $0; sub(/^[ ]+/, "", line)
      if (index(line, prog " ") == 1 || line == prog) usage[++n] = line
      else usage[n] = usage[n] " " line
      next
    }
    inusage { inusage = 0; flush() }
    # A command list: "  word ..." lines and their deeper continuation lines.
    /^  [a-z][a-z-]*[ ]/ && !options { incmds = 1; next }
    incmds && /^    +[^ ]/ { next }
    { incmds = 0 }
    /^[A-Z][A-Za-z ]*:$/ { options = 1 }
    { print }
    END { if (inusage) flush() }
    function flush(   i) {
      print "Usage: " usage[1]
      for (i = 2; i <= n; i++) print "  or:  " usage[i]
      print ""
    }'
  ;;
--commands)
  echo "[COMMANDS]"
  "$program" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p' | while read -r command; do
    "$program" "$command" --help | awk -v prog="$(basename "$program")" '
      function roff(s) {
        gsub(/\\/, "\\e", s); gsub(/-/, "\\-", s)
        if (s ~ /^[.\047]/) s = "\\&" s
        return s
      }
      function item(head, text) {
        print ".TP"; print "\\fB" roff(head) "\\fR"; if (text != "") print roff(text)
      }
      NR == 1 { sub(/^[Uu]sage:[ ]*/, ""); sub("^" prog " ", ""); print ".SS \"" roff($0) "\""; next }
      /^[ ]*$/ { if (!inlist) para = 1; verbatim_end(); next }
      /^(Options|Arguments):$/ { inlist = 1; next }
      # An option or argument: its name, two or more blanks, its text; deeper lines go on.
      inlist && /^  [^ ]/ {
        line = $0; sub(/^  /, "", line)
        head = line; text = ""
        if (match(line, /  +/)) { head = substr(line, 1, RSTART - 1); text = substr(line, RSTART + RLENGTH) }
        skip = (head ~ /--help$/)
        if (!skip) item(head, text)
        next
      }
      inlist && /^[ ]+[^ ]/ { if (!skip) { line = $0; sub(/^[ ]+/, "", line); print roff(line) }; next }
      # Description: indented lines are shown as they are (commands to type).
      /^[ ]+[^ ]/ {
        if (!verbatim) { print ".IP"; print ".nf"; verbatim = 1 }
        line = $0; sub(/^  /, "", line); print roff(line); next
      }
      { verbatim_end(); if (para) { print ".IP"; para = 0 } else if (!started) print ".IP"; started = 1; print roff($0) }
      function verbatim_end() { if (verbatim) { print ".fi"; verbatim = 0; para = 1 } }
      END { verbatim_end() }'
  done
  ;;
*)
  echo "usage: RQ517_MAN_PROGRAM=PROGRAM help-for-man.sh --help|--version|--commands" >&2
  exit 2
  ;;
esac
