#!/usr/bin/env bash
# What the build cannot see of the layer wall (ARCHITECTURE.md). The compiler
# finds a quoted name beside the including file before it tries the include
# roots, so a path with ".." (or an absolute one) reaches any file: none is
# allowed in source/ or libs/. And a file's layer is its folder's: every file
# under source/ must be listed in source/CMakeLists.txt, in the same layer as
# the rest of its folder.
#   check-includes.sh [ROOT]      checks ROOT (default: the project)
#   check-includes.sh --self-test checks that a copy with one breach each fails
set -uo pipefail
self="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"

if [ "${1:-}" = --self-test ]; then
  for probe in 'echo "#include \"../Views/EditorView.h\"" >>source/Items/Item.cpp' \
               'echo "  %: include </usr/include/stdio.h>" >>libs/fileio/src/RegularFile.cpp' \
               'touch source/Items/Unlisted.cpp' \
               'sed -i "/^    Items\/Item.h$/d; s/^    Views\/EditorView.h$/&\n    Items\/Item.h/" source/CMakeLists.txt'; do
    copy=$(mktemp -d)
    cp -r "$(dirname "$self")/../source" "$(dirname "$self")/../libs" "$copy"
    (cd "$copy" && eval "$probe")
    "$self" "$copy" >/dev/null; status=$?
    rm -rf "$copy"
    [ $status = 1 ] || { echo "check-includes: a copy passed with: $probe"; exit 1; }
  done
  echo "check-includes: every probe refused"
  exit 0
fi
cd "${1:-$(dirname "$self")/..}" || exit 2
fail=0

if grep -rnaE '^[[:space:]]*(#|%:)[[:space:]]*(include|include_next|import)[[:space:]]*["<](/|\.\.[/">]|[^">]*/\.\.[/">])' source libs; then
  echo "check-includes: the includes above reach past the wall (a path with .. or an absolute one)"
  fail=1
fi

# "layer file" for each file named in a leveleditor_layer(...) call's SOURCES.
listed=$(awk '/^leveleditor_layer\(/ { sub(/^leveleditor_layer\(/, ""); layer = $1; part = ""; next }
              layer && /^ *(SOURCES|LINKS)/ { part = $1; next }
              layer && /\)/ { layer = ""; next }
              layer && part == "SOURCES" && NF == 1 { print layer, $1 }' source/CMakeLists.txt)
# A folder whose files are listed in more than one layer, or a file listed twice.
awk '{ d = $2; if (!sub(/\/[^\/]*$/, "", d)) d = "."; l[d] = l[d] ? l[d] : $1
       if (l[d] != $1) print "check-includes: " $2 " is in " $1 ", the rest of its folder in " l[d]
       if (seen[$2]++) print "check-includes: " $2 " is listed twice" }' <<<"$listed" | grep . && fail=1
names=$(cut -d' ' -f2 <<<"$listed")
while IFS= read -r file; do
  case "$file" in
    CMakeLists.txt|main.cpp|largepages.cpp) continue ;;  # the program's own, in no layer
    images/*) grep -qF ">$file</file>" source/images.qrc && continue ;;
  esac
  grep -qxF -- "$file" <<<"$names" ||
    { echo "check-includes: source/$file is listed in no layer of source/CMakeLists.txt"; fail=1; }
done < <(cd source && find . -type f | sed 's|^\./||' | sort)

exit $fail
