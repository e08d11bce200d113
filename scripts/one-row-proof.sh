#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Adds one check box to the settings table of a copy of the committed tree, by one ROW(...)
# and no other edit, builds the command line and the window tests of that copy, and checks
# that the new setting is everywhere a setting shows:
#   a. `rq517-cli set --help` lists it;
#   b. `show --json` gives its value as its bit holds it, and `set NAME=0/1` turns that one
#      bit of that one byte of the written file and nothing else;
#   c. `diff` between the two files prints its line, and only its line;
#   d. the window: tst_form1's check-box test, which takes every check-box row of the table,
#      finds the box by its generated name on its page inside its frame, enabled as the row
#      says, and clicks it.
# Prints PASS or FAIL for each; exits 0 when all pass, 1 when one fails, 2 when the copy
# cannot be made or built.
#
# Usage: scripts/one-row-proof.sh [--keep] [--place PLACE] [--bits BITS] [--jobs N]
#   --place PLACE  the row's `.place` instead of a free spot of the frame "Phrase", to see
#                  the proof fail: e.g. '{Frame::Phrase, at(6120, rowTop(4), 2850)}' lies
#                  below the frame's bottom edge
#   --bits BITS    the row's `.bits` instead of bit 4 of byte 0x20, to see the proof fail:
#                  e.g. 'bits::AirWrite', a bit another setting owns
#   --keep         leave the copy and its build (the path is printed)
#   --jobs N       build jobs (2)
#
# The copy lies in build-one-row-proof.* beside the build folders of the checkout, so that
# ccache (with base_dir over the checkout) serves every file the new row does not touch.

# The checks and their helpers run through check(), cleanup() through the trap; the
# backslash that ends a row stands last in a quoted string.
# shellcheck disable=SC2317,SC1003
set -u

place='{Frame::Phrase, at(6120, rowTop(3), 2850)}'
bits='bits::Alert<Switches, 0x10>'
keep=0
jobs=2
while [ $# -gt 0 ]; do
    case "$1" in
    --place) place="$2"; shift 2 ;;
    --bits) bits="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h | --help) sed -n '4,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "one-row-proof: unknown argument $1" >&2; exit 2 ;;
    esac
done

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel) || exit 2
work=$(mktemp -d "$repo/build-one-row-proof.XXXXXX") || exit 2
# Open to all like any build folder: some tests run the built programs as another user.
chmod 755 "$work" || exit 2
cleanup() {
    if [ "$keep" = 1 ]; then
        echo "copy kept in $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

src="$work/src"
build="$src/build"
log="$work/build.log"

# The new setting: one bit of the switch byte that no setting and no codec uses.
name=key_tone
address=$((0x20))
mask=$((0x10))
row=$(cat <<EOF
    ROW(KeyTone, \\
        .name = "$name", \\
        .caption = "Key Tone", \\
        .kind = K::Check, \\
        .bits = $bits, \\
        .place = $place, \\
        .toolTip = "Sound a tone at each key press") \\
EOF
)

# The committed tree, not the working files.
mkdir -p "$src" || exit 2
git -C "$repo" archive HEAD | tar -x -C "$src" || { echo "one-row-proof: cannot copy HEAD" >&2; exit 2; }
table="$src/src/image/setting_rows.h"
# In the middle of the table, so that every id after it moves too.
before='    ROW(BatterySaving, \'
[ "$(grep -cxF "$before" "$table")" = 1 ] || { echo "one-row-proof: no single BatterySaving row to insert before" >&2; exit 2; }
awk -v row="$row" -v before="$before" '$0 == before { print row } { print }' "$table" > "$table.new" &&
    mv "$table.new" "$table" || exit 2

# The only edit: the row's lines added to the table, nothing removed, no other file touched.
pristine="$work/pristine"
mkdir -p "$pristine" && git -C "$repo" archive HEAD | tar -x -C "$pristine" || exit 2
changed=$(diff -rq "$pristine" "$src" | wc -l)
added=$(diff "$pristine/src/image/setting_rows.h" "$table" | grep -c '^>')
removed=$(diff "$pristine/src/image/setting_rows.h" "$table" | grep -c '^<')
rm -rf "$pristine"
echo "copy of $(git -C "$repo" rev-parse --short HEAD): $changed file changed, $added lines added, $removed removed (src/image/setting_rows.h)"
if [ "$changed" != 1 ] || [ "$removed" != 0 ] || [ "$added" != "$(printf '%s\n' "$row" | wc -l)" ]; then
    echo "one-row-proof: the copy differs from HEAD by more than the row" >&2
    exit 2
fi

launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
echo "configuring and building rq517-cli and tst_form1 (log: $log)"
if ! cmake -S "$src" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=ON > "$log" 2>&1 ||
    ! cmake --build "$build" -j "$jobs" --target rq517-cli tst_form1 >> "$log" 2>&1; then
    tail -n 30 "$log"
    echo "one-row-proof: the copy does not build" >&2
    keep=1
    exit 2
fi

cli="$build/tools/cli/rq517-cli"
failures=0
check() { # check LETTER TEXT COMMAND...: PASS or FAIL with the text
    local letter="$1" text="$2"
    shift 2
    if "$@"; then
        echo "PASS $letter. $text"
    else
        echo "FAIL $letter. $text"
        failures=$((failures + 1))
    fi
}

byteOf() { od -An -tu1 -j "$address" -N1 "$1" | tr -d ' '; }
bitOf() { echo $(($(byteOf "$1") & mask ? 1 : 0)); }
jsonValue() { # the new key's value in `show --json`, true or false, or nothing
    "$cli" show "$1" --json | sed -n "s/^ *\"$name\": *\(true\|false\),\{0,1\}\$/\1/p"
}
# Every byte the same but the one, and that one differs by the setting's bit alone.
differByTheBit() {
    local diffs position old new
    diffs=$(cmp -l "$1" "$2")
    [ "$(printf '%s\n' "$diffs" | grep -c .)" = 1 ] || return 1
    # The position (from 1), then the two bytes in octal.
    read -r position old new <<< "$diffs"
    [ "$position" = $((address + 1)) ] && [ $((8#$old ^ 8#$new)) = "$mask" ]
}

files="$work/files"
mkdir -p "$files"
start="$files/start.tbl"
"$cli" new "$start" > /dev/null || { echo "one-row-proof: rq517-cli new failed" >&2; exit 2; }
for v in 0 1; do
    cp "$start" "$files/$v.tbl"
    "$cli" set "$files/$v.tbl" "$name=$v" > /dev/null 2>&1 || echo "rq517-cli set $name=$v refused"
done

checkHelp() { "$cli" set --help 2>&1 | grep -qE "^  $name( |\$)"; }
checkShowAndSet() {
    local startBit expected
    startBit=$(bitOf "$start")
    expected=$([ "$startBit" = 1 ] && echo true || echo false)
    [ "$(jsonValue "$start")" = "$expected" ] || { echo "  show --json: '$(jsonValue "$start")', bit holds $startBit"; return 1; }
    if [ "$(bitOf "$files/0.tbl")" != 0 ] || [ "$(bitOf "$files/1.tbl")" != 1 ]; then
        echo "  set: the bit did not follow"
        return 1
    fi
    [ "$(jsonValue "$files/0.tbl")" = false ] && [ "$(jsonValue "$files/1.tbl")" = true ] || return 1
    # Setting the value the file holds leaves it as it was; the other value turns the bit.
    cmp -s "$start" "$files/$startBit.tbl" && differByTheBit "$start" "$files/$((1 - startBit)).tbl"
}
checkDiff() {
    local out status
    out=$("$cli" diff "$files/0.tbl" "$files/1.tbl")
    status=$?
    [ "$status" = 1 ] && [ "$(printf '%s\n' "$out" | grep -c .)" = 1 ] &&
        printf '%s\n' "$out" | grep -qE "^$name: 0 -> 1\$" && return 0
    echo "  diff said (status $status):"
    printf '%s\n' "$out" | sed 's/^/    /'
    return 1
}
checkWindow() {
    local out
    out=$(cd "$build" && QT_QPA_PLATFORM=offscreen ./tests/ui/tst_form1 \
        checkBoxRowsStandAndToggleTheirBits 2>&1)
    local status=$?
    printf '%s\n' "$out" | grep -q "^PASS   : TestForm1::checkBoxRowsStandAndToggleTheirBits($name)\$" &&
        [ "$status" = 0 ] && return 0
    printf '%s\n' "$out" | grep -E "^(FAIL!|Totals)|^   (Loc|Actual|Expected)" | sed 's/^/  /'
    return 1
}

check a "set --help lists $name" checkHelp
check b "show --json gives $name as byte 0x20 bit 4 holds it; set $name=0/1 turns only that bit" checkShowAndSet
check c "diff prints the line of $name alone" checkDiff
check d "the window: its check box by its generated name, on its page, inside its frame, enabled as its row says; a click turns its bit" checkWindow

if [ "$failures" = 0 ]; then
    echo "one-row-proof: all checks passed"
    exit 0
fi
echo "one-row-proof: $failures check(s) failed"
exit 1
