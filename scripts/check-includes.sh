#!/usr/bin/env bash
# The layer wall (ARCHITECTURE.md) is enforced by the compiler only for includes
# written with their folder. Two spellings slip past it: a path with "..", and a
# bare name, which the compiler first looks up beside the including file. This
# check refuses both: no include climbs out with "..", and a bare name is only
# a header of the includer's own folder or of a library under libs/. It also
# checks that every file of a folder under source/ is listed in that folder's
# layer in source/CMakeLists.txt, and in no other.
#   check-includes.sh [ROOT]      checks ROOT (default: the project)
#   check-includes.sh --self-test checks that known wall breaches are caught
set -euo pipefail

# Prints "I<TAB>file<TAB>line<TAB>name" for each include directive of the files
# given, and "E<TAB>file<TAB>line<TAB>why" for one that names no plain file.
# Lines are read as the preprocessor reads them: a byte-order mark dropped, NUL
# as a blank, a lone CR ends a line, a backslash (and blanks) before the end
# joins the next. A directive starts a line, or follows the end of a comment
# that itself started a line; comments may stand between its parts; "%:" is
# "#". No C++ is parsed beyond that, so a line that reads as an include inside
# a comment or a raw string is held to the same rules.
read_includes() {
  LC_ALL=C awk '
    function skip(t,   j) {  # drops blanks and comments; open: a comment runs on
      open = 0
      for (;;) {
        sub(/^[ \t\f\v]+/, "", t)
        if (substr(t, 1, 2) == "//") return ""
        if (substr(t, 1, 2) != "/*") return t
        j = index(substr(t, 3), "*/")
        if (!j) { open = 1; return "" }
        t = substr(t, j + 4)
      }
    }
    function refuse(line, why) { printf "E\t%s\t%d\t%s\n", file, line, why }
    function directive(t, line,   kw) {
      t = skip(substr(t, substr(t, 1, 1) == "#" ? 2 : 3))
      if (open) { refuse(line, "a comment runs on where a directive names itself"); return }
      if (!match(t, /^[A-Za-z_][A-Za-z0-9_]*/)) return
      kw = substr(t, 1, RLENGTH)
      if (kw != "include" && kw != "include_next" && kw != "import") return
      t = skip(substr(t, RLENGTH + 1))
      if (!match(t, /^"[^"]+"/) && !match(t, /^<[^>]+>/)) {
        refuse(line, "#" kw " must be followed by a \"file\" or <file>, not a macro")
        return
      }
      if (skip(substr(t, RLENGTH + 1)) != "")
        refuse(line, "#" kw " must name one file and nothing after it")
      else
        printf "I\t%s\t%d\t%s\n", file, line, substr(t, 2, RLENGTH - 2)
    }
    function logical(s, line,   rest, t, j, seen) {
      # From the line start and from the end of every comment on the line.
      rest = s
      for (;;) {
        t = skip(rest)
        if ((substr(t, 1, 1) == "#" || substr(t, 1, 2) == "%:") && !(length(t) in seen)) {
          seen[length(t)] = 1
          directive(t, line)
        }
        if (!(j = index(rest, "*/"))) return
        rest = substr(rest, j + 2)
      }
    }
    function physical(s) {
      if (!joined) { start = FNR; file = FILENAME }
      if (match(s, /\\[ \t\f\v]*$/)) { buf = buf substr(s, 1, RSTART - 1); joined = 1; return }
      logical(buf s, start); buf = ""; joined = 0
    }
    function flush() { if (joined) logical(buf, start); buf = ""; joined = 0 }
    FNR == 1 { flush(); sub(/^\357\273\277/, "") }
    {
      gsub(/\000/, " ")
      n = split($0, part, "\r")
      if (n == 0) part[n = 1] = ""
      if (n > 1 && part[n] == "") n--
      for (i = 1; i <= n; i++) physical(part[i])
    }
    END { flush() }
  ' "$@"
}

# Every file under source/ and libs/ is read, whatever its name: any file can be
# included. CMake's own files are not C++; an include of one is refused instead.
project_files() {
  find "$1/source" "$1/libs" -type f ! -name CMakeLists.txt ! -name '*.cmake' -print0 | LC_ALL=C sort -z
}

check_includes() {
  local root="$1" status=0 kind file line name found h includes
  local -A home=() # file name -> the first folder that holds one
  local files=()
  # A link would let a quoted name beside the includer lead into another folder.
  while IFS= read -r -d '' h; do
    echo "$h: a symbolic link" >&2
    status=1
  done < <(find "$1/source" "$1/libs" -type l -print0)
  while IFS= read -r -d '' h; do
    if [[ "$h" == *[[:cntrl:]]* ]]; then
      echo "$h: a file name with a control character" >&2
      return 1
    fi
    files+=("$h")
    [ -n "${home[${h##*/}]:-}" ] || home[${h##*/}]="$h"
  done < <(project_files "$root")
  [ "${#files[@]}" -gt 0 ] || return 0
  includes="$(read_includes "${files[@]}")" || return 1
  while IFS=$'\t' read -r kind file line name; do
    [ -n "$kind" ] || continue # no include at all
    if [ "$kind" = E ]; then
      echo "$file:$line: $name" >&2
      status=1
      continue
    fi
    if [[ "$name" == /* || "$name" == ../* || "$name" == */../* || "$name" == .. || "$name" == */.. ]]; then
      echo "$file:$line: include climbs out of the layer wall: $name" >&2
      status=1
      continue
    fi
    if [[ "${name##*/}" == CMakeLists.txt || "$name" == *.cmake ]]; then
      echo "$file:$line: include of a build file: $name" >&2
      status=1
      continue
    fi
    [[ "$name" == */* ]] && continue
    [ -f "${file%/*}/$name" ] && continue
    found="${home[$name]:-}"
    [ -z "$found" ] && continue # a system or generated header
    if [[ "$file" == "$root/source/"* && "$found" == "$root/libs/"* ]]; then
      continue # a library below every layer, on its include path
    fi
    echo "$file:$line: bare include of another folder's header: $name (found at ${found#"$root"/})" >&2
    status=1
  done <<<"$includes"
  return "$status"
}

# Prints each CMake command of a file as its name and arguments, tab-separated
# (quotes dropped, comments skipped): enough for the plain lists of this project.
cmake_commands() {
  LC_ALL=C awk '
    function arg(a) { if (depth) args = args "\t" a; else cmd = a }
    {
      s = $0
      while (s != "") {
        if (quoted) {
          if (match(s, /^([^"\\]|\\.)*"/)) { word = word substr(s, 1, RLENGTH - 1); s = substr(s, RLENGTH + 1); quoted = 0; arg(word) }
          else { word = word s " "; s = "" }
          continue
        }
        sub(/^[ \t]+/, "", s)
        c = substr(s, 1, 1)
        if (c == "" || c == "#") break
        s = substr(s, 2)
        if (c == "\"") { quoted = 1; word = "" }
        else if (c == "(") { if (depth++) arg("(") }
        else if (c == ")") { if (--depth) arg(")"); else { print cmd args; args = "" } }
        else { match(c s, /^[^ \t()#"]+/); arg(substr(c s, 1, RLENGTH)); s = substr(s, RLENGTH) }
      }
    }
  ' "$1"
}

# Each folder under source/ belongs to one layer: every file in it (but the
# CMakeLists.txt) is listed in that layer's SOURCES, or is a resource of a
# listed .qrc. The program's own files (main.cpp, largepages.cpp) stand
# directly in source/, named by add_executable or target_sources outside the
# layers, and in no layer.
check_layers() {
  local root="$1" src="$1/source" status=0 target word file rel folder owner res
  local -A listed=() program=() layers=() folderlayer=()
  local -a args
  while IFS=$'\t' read -r -a args; do
    [[ "${#args[@]}" -ge 2 && "${args[0]}" == leveleditor_layer ]] || continue
    target="${args[1]}" layers[${args[1]}]=1 word=""
    for file in "${args[@]:2}"; do
      if [[ "$file" =~ ^[A-Z_]+$ ]]; then word="$file"; continue; fi
      [[ "$word" == SOURCES && -n "$file" ]] || continue
      if [ -n "${listed[$file]:-}" ]; then
        echo "$src/CMakeLists.txt: $file is listed in ${listed[$file]} and in $target" >&2
        status=1
      else
        listed[$file]="$target"
      fi
    done
  done < <(cmake_commands "$src/CMakeLists.txt")
  # Files built outside the layers; relative in source/, from the top by path.
  while IFS=$'\t' read -r -a args; do
    [[ "${#args[@]}" -ge 2 && ("${args[0]}" == add_executable || "${args[0]}" == target_sources) ]] || continue
    for file in "${args[@]:2}"; do
      file="${file#\$\{PROJECT_SOURCE_DIR\}/source/}"
      file="${file#\$\{CMAKE_SOURCE_DIR\}/source/}"
      [ -f "$src/$file" ] || continue
      if [ -n "${layers[${args[1]}]:-}" ]; then
        echo "$src/$file: added to ${args[1]} outside its SOURCES" >&2
        status=1
      elif [[ "$file" == */* || -n "${listed[$file]:-}" ]]; then
        echo "$src/$file: a program's file stands directly in source/ and in no layer" >&2
        status=1
      fi
      program[$file]=1
    done
  done < <(cmake_commands "$src/CMakeLists.txt"; [ ! -f "$root/CMakeLists.txt" ] || cmake_commands "$root/CMakeLists.txt")
  # A listed .qrc brings its resources into its layer.
  local -A resource=()
  for file in "${!listed[@]}"; do
    [[ "$file" == *.qrc && -f "$src/$file" ]] || continue
    while IFS= read -r res; do
      res="$(dirname "$file")/$res"
      resource[${res#./}]="${listed[$file]}"
    done < <(sed -n 's|.*<file[^>]*>\([^<]*\)</file>.*|\1|p' "$src/$file")
  done
  while IFS= read -r file; do
    rel="${file#"$src"/}"
    folder="source/"
    [[ "$rel" == */* ]] && folder="source/${rel%%/*}/"
    owner="${listed[$rel]:-${resource[$rel]:-}}"
    if [ -z "$owner" ]; then
      [ -n "${program[$rel]:-}" ] && continue
      echo "$src/$rel: listed in no layer in source/CMakeLists.txt" >&2
      status=1
      continue
    fi
    if [ -n "${folderlayer[$folder]:-}" ] && [ "${folderlayer[$folder]}" != "$owner" ]; then
      echo "$src/$rel: in $owner, but $folder belongs to ${folderlayer[$folder]}" >&2
      status=1
      continue
    fi
    folderlayer[$folder]="$owner"
  done < <(find "$src" -type f ! -path "$src/CMakeLists.txt" | LC_ALL=C sort)
  return "$status"
}

check_tree() {
  local status=0
  if [[ ! -d "$1/source" || ! -d "$1/libs" ]]; then
    echo "$1: no source/ and libs/ to check" >&2
    return 1
  fi
  check_includes "$1" || status=1
  check_layers "$1" || status=1
  return "$status"
}

self_test() {
  local work failures=0 probe name
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' RETURN
  mkdir -p "$work/source/Items" "$work/source/Models" "$work/source/IO" "$work/source/images" "$work/libs/engine"
  : >"$work/source/KFLevelEditor.h"
  : >"$work/source/main.cpp"
  : >"$work/source/largepages.cpp"
  : >"$work/source/images/icon.png"
  printf '<RCC><qresource><file alias="icon.png">images/icon.png</file></qresource></RCC>\n' >"$work/source/images.qrc"
  : >"$work/source/Items/item.h"
  : >"$work/source/Models/SceneModel.h"
  : >"$work/libs/engine/engine.h"
  # shellcheck disable=SC1003 # a line that ends in a backslash
  printf '%s\n' '#include "item.h"' '#include "engine.h"' '#include <QString>' '#include "ui_Form.h"' \
    '#include "Models/SceneModel.h"' '  #  include "item.h" // why' '#include <vector> /* why */' \
    '#include/**/"item.h"' '%:include "item.h"' '#include_next <QString>' '/* a' ' */' '#endif /* a' \
    '*/' '#define INCLUDE_ME 1' '#pragma once' '// #include "../KFLevelEditor.h"' \
    '#define X \' '  #include "../KFLevelEditor.h"' 'const char *s = "#include \"../KFLevelEditor.h\"";' \
    >"$work/source/Items/item.cpp"
  printf '#include "item.h"\n' >"$work/source/Items/item.inl"
  cat >"$work/source/CMakeLists.txt" <<'EOF'
function(leveleditor_layer target) # a definition, not a layer
endfunction()
leveleditor_layer(base
  SOURCES
    IO/io.cpp # a comment
  LINKS
    Qt6::Widgets)
leveleditor_layer(items
  SOURCES
    Items/item.cpp
    Items/item.h Items/item.inl)
leveleditor_layer(views SOURCES Models/SceneModel.h LINKS items)
leveleditor_layer(window
  SOURCES
    KFLevelEditor.h
    "images.qrc")
add_executable(level-editor main.cpp)
EOF
  # shellcheck disable=SC2016 # CMake's variables
  printf 'target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/source/largepages.cpp")\n' >"$work/CMakeLists.txt"
  : >"$work/source/IO/io.cpp"
  if ! check_tree "$work"; then
    echo "check-includes self-test: a sound tree was refused" >&2
    return 1
  fi
  # Each reaches another folder's header from IO/; the last, from a file of any name.
  # shellcheck disable=SC1003 # lines that end in a backslash
  for probe in '#include "SceneModel.h"' '#include "../Items/item.h"' '#include "../KFLevelEditor.h"' \
               '#include <../Items/item.h>' '#include "Items/../KFLevelEditor.h"' \
               '#include \\\n"../KFLevelEditor.h"' '#include \\  \n"../KFLevelEditor.h"' \
               '#inc\\\nlude "../KFLevelEditor.h"' '#include /* */ "../KFLevelEditor.h"' \
               '#include /*\n*/ "../KFLevelEditor.h"' '/* a\n */ #include "../KFLevelEditor.h"' \
               '# /*\n*/ include "../KFLevelEditor.h"' '/* a */ # /* b */ include "../KFLevelEditor.h"' \
               '#define H "../KFLevelEditor.h"\n#include H' '#include <QString> H' '#include "item.h\n' \
               '%%:include "../KFLevelEditor.h"' '#include_next "../KFLevelEditor.h"' \
               '#import "../KFLevelEditor.h"' '#define A 1\r#include "../KFLevelEditor.h"' \
               '#include <QString>\r\n#include "../KFLevelEditor.h"\r\n' '#\000include "../KFLevelEditor.h"' \
               '\357\273\277#include "../KFLevelEditor.h"' '#\f include\v"../KFLevelEditor.h"' \
               '/* #include "item.h" */ #include "../KFLevelEditor.h"' '#include "CMakeLists.txt"' \
               '#include "../KFLevelEditor.h"\\' '#include "link/SceneModel.h"' \
               probe.{h,hpp,inl,ipp,txt}; do
    name=probe.cpp
    [[ "$probe" == probe.* ]] && name="$probe" probe='#include "../KFLevelEditor.h"'
    # shellcheck disable=SC2059 # the probes are printf formats
    printf "$probe\n" >"$work/source/IO/$name"
    [[ "$probe" == *link/* ]] && ln -s ../Models "$work/source/IO/link"
    if check_includes "$work" 2>"$work/why" || ! grep -q "/IO/" "$work/why"; then
      echo "check-includes self-test: not caught in $name: $probe" >&2
      failures=1
    fi
    rm -f "$work/source/IO/$name" "$work/source/IO/link"
  done
  printf '#include "engine.h"\n' >"$work/libs/engine/other.cpp"
  printf '#include "item.h"\n' >"$work/libs/engine/probe.cpp"
  if check_includes "$work" 2>/dev/null; then
    echo "check-includes self-test: not caught: a library reaching into source/" >&2
    failures=1
  fi
  rm -f "$work/libs/engine/probe.cpp"
  # Layers: each probe edits the sound tree's list or adds a file, then undoes it.
  cp "$work/source/CMakeLists.txt" "$work/layers.txt"
  for probe in 'new:Items/view.cpp' 'new:view.cpp' 'new:images/new.png' 'list:views:Items/item.cpp' \
               'list:views:Items/view.cpp' 'list:items:IO/io.cpp' 'list:items:KFLevelEditor.h' \
               'list:items:view.cpp' 'list:window:main.cpp' 'cmake:add_executable(tool IO/io.cpp)' \
               'cmake:target_sources(items PRIVATE main.cpp)'; do
    name="${probe#*:}"
    case "$probe" in
      new:*) : >"$work/source/$name" ;;
      list:*)
        [ -e "$work/source/${name#*:}" ] || : >"$work/source/${name#*:}"
        sed "s|leveleditor_layer(${name%%:*}|& SOURCES ${name#*:}|" "$work/layers.txt" >"$work/source/CMakeLists.txt" ;;
      cmake:*)
        { cat "$work/layers.txt"; echo "$name"; } >"$work/source/CMakeLists.txt" ;;
    esac
    if check_layers "$work" 2>/dev/null; then
      echo "check-includes self-test: not caught: $probe" >&2
      failures=1
    fi
    cp "$work/layers.txt" "$work/source/CMakeLists.txt"
    rm -f "$work/source/Items/view.cpp" "$work/source/view.cpp" "$work/source/images/new.png"
  done
  return "$failures"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test && echo "include check: self-test passed"
else
  check_tree "${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}" && echo "include check: every include keeps to its layer, every file to its folder's layer"
fi
