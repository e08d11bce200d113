#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a fresh prefix and checks it as a user would meet it: the list of
# installed files, every program's --version and --help without a display, the desktop
# entries, the AppStream metainfo, the table files' MIME type and the manual pages.
# Usage: check_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

expected='bin/rq517
bin/rq517-boardsim
bin/rq517-cli
bin/rq517-lpt
share/applications/org.rq517.Programmer.desktop
share/applications/org.rq517.ProgrammerLpt.desktop
lib/udev/rules.d/70-rq517-parport.rules
share/doc/rq517-cli/README.md
share/doc/rq517-cli/changelog.Debian.gz
share/doc/rq517-cli/changelog.gz
share/doc/rq517-cli/copyright
share/doc/rq517/changelog.Debian.gz
share/doc/rq517/changelog.gz
share/doc/rq517/copyright
share/icons/hicolor/scalable/apps/org.rq517.Programmer.svg
share/lintian/overrides/rq517
share/lintian/overrides/rq517-cli
share/man/man1/rq517-boardsim.1.gz
share/man/man1/rq517-cli.1.gz
share/man/man1/rq517-lpt.1.gz
share/man/man1/rq517.1.gz
share/metainfo/org.rq517.Programmer.metainfo.xml
share/mime/packages/rq517.xml'
actual=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$(LC_ALL=C sort <<<"$expected")" ]; then
  fail "installed files differ from the expected list:"
  diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") >&2 || true
fi

# --version and --help on standard output, without a display and before any window.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
for program in rq517 rq517-lpt rq517-cli rq517-boardsim; do
  exe=$prefix/bin/$program
  [ -x "$exe" ] || { fail "$program is not installed as a program"; continue; }
  if out=$("${nodisplay[@]}" "$exe" --version 2>"$work/err"); then
    [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
  else
    fail "$program --version exited $? ($(head -c 300 "$work/err"))"
  fi
  [ -s "$work/err" ] && fail "$program --version wrote to standard error: $(head -c 300 "$work/err")"
  if out=$("${nodisplay[@]}" "$exe" --help 2>"$work/err"); then
    grep -qi "usage: $program" <<<"$out" || fail "$program --help printed no usage line"
  else
    fail "$program --help exited $?"
  fi
done
# A wrong argument is refused with status 2 before the window opens.
status=0
QT_QPA_PLATFORM=offscreen "$prefix/bin/rq517" --no-such-option >/dev/null 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "rq517 --no-such-option exited $status"
grep -q "unknown option: --no-such-option" "$work/err" || fail "rq517 did not name the wrong option"

# Desktop entries: valid, starting an installed program, with the installed icon and the
# table files' MIME type.
apps=$prefix/share/applications
for entry in "$apps"/*.desktop; do
  desktop-file-validate "$entry" || fail "$(basename "$entry") is not a valid desktop entry"
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$prefix/bin/$exec_program" ] || fail "$(basename "$entry") starts '$exec_program'"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "$(basename "$entry") names icon '$icon'"
  grep -qx 'MimeType=application/x-rq517-table;' "$entry" ||
    fail "$(basename "$entry") does not offer itself for table files"
done

metainfo=$prefix/share/metainfo/org.rq517.Programmer.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/as" 2>&1 ||
  fail "metainfo is not valid: $(cat "$work/as")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo names another version"
for id in $(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo"); do
  [ -f "$apps/$id" ] || fail "metainfo launches $id, which is not installed"
done
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/org.rq517.Programmer.svg" ||
  fail "the icon is not well-formed"

# The MIME type compiles into a database that maps *.tbl to it.
mkdir -p "$work/mime/packages"
cp "$prefix/share/mime/packages/rq517.xml" "$work/mime/packages/"
# Its data folder is named in the search path, so that it only reports real faults.
if XDG_DATA_DIRS="$work:${XDG_DATA_DIRS:-/usr/share}" update-mime-database "$work/mime" 2>"$work/err"; then
  [ -s "$work/err" ] && fail "update-mime-database: $(cat "$work/err")"
  grep -qx 'application/x-rq517-table:\*\.tbl' "$work/mime/globs" ||
    fail "*.tbl is not mapped to the table file type"
else
  fail "update-mime-database refused the MIME type: $(cat "$work/err")"
fi

# Manual pages: formatted by man without a warning from the formatter, each naming its
# program and the version.
for page in rq517 rq517-lpt rq517-cli rq517-boardsim; do
  file=$prefix/share/man/man1/$page.1.gz
  warnings=$(zcat "$file" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  text=$(MANWIDTH=80 man -l "$file" 2>/dev/null | col -b)
  grep -q "^NAME" <<<"$text" || fail "$page.1 has no NAME section"
  grep -q "^       $page[ ,]" <<<"$text" || fail "$page.1 does not name $page"
  grep -q "rq517 $version" <<<"$text" || fail "$page.1 names another version"
done
# The command line's page is made from its commands' own help, options included.
text=$(MANWIDTH=80 man -l "$prefix/share/man/man1/rq517-cli.1.gz" 2>/dev/null | col -b)
for option in --probe --force --properties; do
  grep -q -- "$option" <<<"$text" || fail "rq517-cli.1 does not mention $option"
done
grep -q "udev-rule --port DEVICE" <<<"$text" || fail "rq517-cli.1 does not describe udev-rule"

# Each package's copyright and changelogs: the machine-readable copyright naming the
# licence, the Debian changelog and the AppStream release of this version.
for doc in rq517 rq517-cli; do
  dir=$prefix/share/doc/$doc
  head -1 "$dir/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$doc/copyright is not in the machine-readable format"
  grep -qx 'License: GPL-3+' "$dir/copyright" || fail "$doc/copyright names another licence"
  zcat "$dir/changelog.Debian.gz" | head -1 | grep -q "^rq517 ($version-[0-9]*) " ||
    fail "$doc/changelog.Debian.gz does not start with version $version"
  zcat "$dir/changelog.gz" | grep -q "^## $version - " || fail "$doc/changelog.gz lacks $version"
done
release_date=$(zcat "$prefix/share/doc/rq517/changelog.gz" |
  sed -n "s/^## $version - \([0-9-]*\)$/\1/p")
grep -q "<release version=\"$version\" date=\"$release_date\"/>" "$metainfo" ||
  fail "metainfo's release of $version is not dated $release_date as in the changelog"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "metainfo names another project licence"

# The printer ports' rule gives them to the logged-in user.
grep -qx 'SUBSYSTEM=="ppdev", KERNEL=="parport\[0-9\]\*", TAG+="uaccess"' \
  "$prefix/lib/udev/rules.d/70-rq517-parport.rules" || fail "the parport rule lacks uaccess"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree in a temporary prefix: all checks passed"
