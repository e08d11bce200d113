#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the packages' changelogs from CHANGELOG.md ("## VERSION - YYYY-MM-DD" headings, "- "
# items with indented continuation lines), on standard output or into OUT with -o OUT:
#   changelog.sh debian CHANGELOG.md SOURCE REVISION MAINTAINER
#       the Debian changelog, one entry per version (VERSION-REVISION)
#   changelog.sh appstream CHANGELOG.md TEMPLATE
#       TEMPLATE with its @RELEASES@ line replaced by one <release> per version
set -eu
if [ "${1:-}" = -o ]; then
  out=$2
  shift 2
  sh "$0" "$@" >"$out.tmp" || { rm -f "$out.tmp"; exit 1; }
  mv "$out.tmp" "$out"
  exit 0
fi
mode=$1
changelog=$2

# "VERSION DATE" per version, newest first.
versions() {
  sed -n 's/^## \([0-9][0-9.]*\) - \([0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\)[[:space:]]*$/\1 \2/p' "$changelog"
}
[ -n "$(versions)" ] || { echo "$changelog: no '## VERSION - YYYY-MM-DD' heading" >&2; exit 1; }

case "$mode" in
debian)
  source=$3 revision=$4 maintainer=$5
  first=1
  versions | while read -r version date; do
    [ "$first" = 1 ] || echo
    first=0
    echo "$source ($version-$revision) unstable; urgency=medium"
    echo
    awk -v v="$version" '
      /^## / { on = (index($0, "## " v " ") == 1); next }
      !on || /^[[:space:]]*$/ { next }
      /^- / { sub(/^- /, ""); print "  * " $0; next }
      { sub(/^[[:space:]]+/, ""); print "    " $0 }' "$changelog"
    echo
    # Noon UTC of the release day, in the form Debian's changelog takes.
    echo " -- $maintainer  $(LC_ALL=C date -u -R -d "$date 12:00 UTC")"
  done
  ;;
appstream)
  template=$3
  releases=$(versions | while read -r version date; do
    printf '    <release version="%s" date="%s"/>\\n' "$version" "$date"
  done)
  grep -q '@RELEASES@' "$template" || { echo "$template: no @RELEASES@ line" >&2; exit 1; }
  awk -v r="$releases" '/@RELEASES@/ { gsub(/\\n/, "\n", r); printf "%s", r; next } { print }' "$template"
  ;;
*)
  echo "usage: changelog.sh debian|appstream CHANGELOG.md ..." >&2
  exit 2
  ;;
esac
