#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes one compressed manual page from a built program's --help and --version (help2man),
# with the hand-written sections of INCLUDE and, for a program with commands, a part per
# command made from that command's --help.
# Usage: make-page.sh PROGRAM "NAME LINE" INCLUDE "SOURCE" YYYY-MM-DD with|without-commands OUT.1.gz
set -eu
program=$1 name=$2 include=$3 source=$4 date=$5 commands=$6 out=$7
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export RQ517_MAN_PROGRAM="$program"
# The page carries the release date, not the day of the build.
SOURCE_DATE_EPOCH=$(date -u -d "$date 12:00 UTC" +%s)
export SOURCE_DATE_EPOCH
set -- --no-info --no-discard-stderr --name="$name" --source="$source" --include="$include"
if [ "$commands" = with-commands ]; then
  sh "$here/help-for-man.sh" --commands >"$work/commands.h2m"
  set -- "$@" --include="$work/commands.h2m"
fi
help2man "$@" --output="$work/page.1" "$here/help-for-man.sh"
# help2man reports a failing program only by an empty page.
grep -q '^\.SH DESCRIPTION' "$work/page.1" || { echo "make-page.sh: no page for $program" >&2; exit 1; }
gzip -9n <"$work/page.1" >"$work/page.1.gz"
mv "$work/page.1.gz" "$out"
