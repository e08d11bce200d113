#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages from a build tree (one cpack run, both components) and checks
# them as a packager would: lintian without errors or warnings, the command-line package
# needing no graphical library (its Depends, what they pull in, and what its programs
# link), the window package tied to the command-line package of the same version.
# Usage: check_packages.sh BUILD_DIR VERSION
# Exits 77 (skipped) when the Debian tools are missing, except under CI.
set -euo pipefail
build=$1
version=$2

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps lintian objdump apt-get; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
  if [ -n "${CI:-}${RQ517_CI:-}" ]; then
    echo "FAIL: missing under CI: ${missing[*]} (scripts/install-deps.sh installs them)" >&2
    exit 1
  fi
  echo "skipped: missing ${missing[*]} (scripts/install-deps.sh installs them)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
cli=$(ls "$work"/out/rq517-cli_"$version"-*.deb 2>/dev/null || true)
gui=$(ls "$work"/out/rq517_"$version"-*.deb 2>/dev/null || true)
[ -f "$cli" ] && [ -f "$gui" ] || {
  echo "FAIL: cpack made $(ls "$work/out"), not rq517-cli and rq517 $version" >&2
  exit 1
}

# lintian with every tag shown, overridden ones too; an error or a warning fails (an
# overridden one is shown as O: with the reason for it).
if ! lintian --fail-on none -EIL +pedantic --show-overrides --color never \
  "$cli" "$gui" >"$work/lintian" 2>&1; then
  cat "$work/lintian" >&2
  fail "lintian did not run through"
fi
grep -v '^running with root privileges' "$work/lintian" || true
if grep -Eq '^[EW]: ' "$work/lintian"; then
  fail "lintian reports errors or warnings"
fi

field() { dpkg-deb -f "$1" "$2"; }
deb_version=$(field "$cli" Version)
[ "$(field "$gui" Version)" = "$deb_version" ] || fail "the two packages' versions differ"
grep -Eq "(^|, )rq517-cli \(= $deb_version\)(,|$)" <<<"$(field "$gui" Depends)" ||
  fail "rq517 does not depend on rq517-cli (= $deb_version): $(field "$gui" Depends)"
grep -Eq '(^|, )libqt6widgets6( |,|$)' <<<"$(field "$gui" Depends)" ||
  fail "rq517's Depends lacks the Widgets library its programs link: $(field "$gui" Depends)"
for deb in "$cli" "$gui"; do
  [ -n "$(field "$deb" Homepage)" ] || fail "$(basename "$deb") has no Homepage"
done

# The command line needs no graphical library: not in its Depends, not among the packages
# those pull in, not among the libraries its programs link.
gui_packages='^(libqt6gui6|libqt6widgets6|libqt6opengl6|qt6-qpa-plugins|libgl1|libx11-6|libxcb1)$'
depends=$(field "$cli" Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$')
if grep -Eq "$gui_packages" <<<"$names"; then
  fail "rq517-cli depends on a graphical package: $depends"
fi
# apt as on a machine with nothing installed (an empty dpkg status): what installing the
# package alone would bring, recommended packages included.
: >"$work/empty-status"
apt-get install --dry-run -o Dir::State::status="$work/empty-status" "$cli" >"$work/apt" 2>&1 ||
  { cat "$work/apt" >&2; fail "apt-get cannot install rq517-cli on an empty machine"; }
pulled=$(awk '$1 == "Inst" { print $2 }' "$work/apt")
grep -qx rq517-cli <<<"$pulled" || fail "apt-get would not install rq517-cli: $(cat "$work/apt")"
grep -qx libqt6serialport6 <<<"$pulled" || fail "apt-get would not bring libqt6serialport6"
grep -qx libqt6sql6-sqlite <<<"$pulled" || fail "apt-get would not bring the ledger's SQLite driver"
gui_pulled=$(grep -E "$gui_packages" <<<"$pulled" || true)
[ -z "$gui_pulled" ] || fail "installing rq517-cli alone brings $(tr '\n' ' ' <<<"$gui_pulled")"
echo "apt-get install ./$(basename "$cli") on an empty machine brings: $(tr '\n' ' ' <<<"$pulled")"
dpkg-deb -x "$cli" "$work/cli"
for program in rq517-cli rq517-boardsim; do
  needed=$(objdump -p "$work/cli/usr/bin/$program" | awk '$1 == "NEEDED" { print $2 }')
  qt=$(grep '^libQt6' <<<"$needed" || true)
  other=$(grep -Ev '^libQt6(Core|SerialPort|Sql)\.so\.6$' <<<"$qt" || true)
  [ -z "$other" ] || fail "$program links $other"
  echo "$program NEEDED: $(tr '\n' ' ' <<<"$needed")"
done

echo "rq517-cli Depends: $depends"
echo "rq517 Depends: $(field "$gui" Depends)"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "packages $(basename "$cli") and $(basename "$gui"): all checks passed"
