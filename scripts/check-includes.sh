#!/usr/bin/env bash
# The layer wall (ARCHITECTURE.md) is enforced by the compiler only for includes
# written with their folder. Two spellings slip past it: a path with "..", and a
# bare name, which the compiler first looks up beside the including file. This
# check refuses both: no include climbs out with "..", and a bare name is only
# a header of the includer's own folder or of a library under libs/.
#   check-includes.sh [ROOT]      checks ROOT (default: the project)
#   check-includes.sh --self-test checks that known wall breaches are caught
set -euo pipefail

check_tree() {
  local root="$1" status=0 file dir line name h
  local -A home=() # header name -> the first folder that holds one
  while IFS= read -r h; do
    [ -n "${home[$(basename "$h")]:-}" ] || home[$(basename "$h")]="$h"
  done < <(find "$root/source" "$root/libs" -type f -name '*.h' | sort)
  while IFS= read -r file; do
    dir="$(dirname "$file")"
    while IFS= read -r line; do
      [[ "$line" =~ include[[:space:]]*[\"\<]([^\">]*) ]] || continue
      name="${BASH_REMATCH[1]}"
      if [[ "$name" == /* || "$name" == ../* || "$name" == */../* || "$name" == .. || "$name" == */.. ]]; then
        echo "$file:${line%%:*}: include climbs out of the layer wall: $name" >&2
        status=1
        continue
      fi
      [[ "$name" == */* ]] && continue
      [ -f "$dir/$name" ] && continue
      local found="${home[$name]:-}"
      [ -z "$found" ] && continue # a system or generated header
      if [[ "$file" == "$root/source/"* && "$found" == "$root/libs/"* ]]; then
        continue # a library below every layer, on its include path
      fi
      echo "$file:${line%%:*}: bare include of another folder's header: $name (found at ${found#"$root"/})" >&2
      status=1
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file" || true)
  done < <(find "$root/source" "$root/libs" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
  return "$status"
}

self_test() {
  local work failures=0 probe
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' RETURN
  mkdir -p "$work/source/Items" "$work/source/Models" "$work/source/IO" "$work/libs/engine"
  : >"$work/source/KFLevelEditor.h"
  : >"$work/source/Items/item.h"
  : >"$work/source/Models/SceneModel.h"
  : >"$work/libs/engine/engine.h"
  printf '#include "item.h"\n#include "engine.h"\n#include <QString>\n#include "ui_Form.h"\n#include "Models/SceneModel.h"\n' >"$work/source/Items/item.cpp"
  if ! check_tree "$work" 2>/dev/null; then
    echo "check-includes self-test: a sound tree was refused" >&2
    return 1
  fi
  for probe in '#include "SceneModel.h"' '#include "../Items/item.h"' '#include "../KFLevelEditor.h"' \
               '#include <../Items/item.h>' '#include "Items/../KFLevelEditor.h"'; do
    printf '%s\n' "$probe" >"$work/source/IO/probe.cpp"
    if check_tree "$work" 2>/dev/null; then
      echo "check-includes self-test: not caught: $probe" >&2
      failures=1
    fi
  done
  rm -f "$work/source/IO/probe.cpp"
  printf '#include "engine.h"\n' >"$work/libs/engine/other.cpp"
  printf '#include "item.h"\n' >"$work/libs/engine/probe.cpp"
  if check_tree "$work" 2>/dev/null; then
    echo "check-includes self-test: not caught: a library reaching into source/" >&2
    failures=1
  fi
  return "$failures"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test && echo "include check: self-test passed"
else
  check_tree "${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}" && echo "include check: every include keeps to its layer"
fi
