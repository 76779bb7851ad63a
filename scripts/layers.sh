#!/usr/bin/env bash
# The rooms of cadhost and the way their includes run: lists the includes from folder to folder
# and fails on one that runs up a floor, on a cycle between rooms, on a cadhost room that is not
# in the table below, and on an include between cadhost and the module other than the host
# interface (host/, platform/).
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom floor first. A room may include its own floor and those below; rooms of one floor must
# not include each other in a circle. "main" is cadhost/main.cpp.
floors='
0 host platform
1 io faults raster
2 dxf
3 db
4 session
5 modules
6 registry dialogs help
7 shell editor
8 api plot recovery
9 lisp view
10 commands
11 app
12 main
'
# Includes that still run up, file by file: each is a fault to be mended, not a rule.
known_up='
'

declare -A floor
while read -r level rooms; do
  [[ -n $level ]] || continue
  for room in $rooms; do floor[$room]=$level; done
done <<<"$floors"

status=0
fail() {
  echo "layers: $*" >&2
  status=1
}

# "from-file to-file" for every quoted include of the project's own files.
includes() {
  grep -rHo --include='*.h' --include='*.cpp' '^#include "[^"]*"' "$@" | sed -E 's/:#include "(.*)"$/ \1/'
}

# The room of a path: cadhost/X/... is X, cadhost/main.cpp is main, host/... is host.
room() {
  case $1 in
    cadhost/*/*) local rest=${1#cadhost/}; echo "${rest%%/*}" ;;
    cadhost/*) echo main ;;
    */*) echo "${1%%/*}" ;;
    *) echo "?" ;;
  esac
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

while read -r from to; do
  a=$(room "$from")
  b=$(room "$to")
  [[ $a == "$b" ]] && continue
  if [[ $to != cadhost/* && $b != host && $b != platform ]]; then
    fail "$from includes $to: cadhost reaches the module only through host/ and platform/"
    continue
  fi
  if grep -qxF "$from $to" <<<"$known_up"; then
    echo "layers: still runs up, to be mended: $from -> $to" >&2
    continue
  fi
  echo "$a $b $from $to" >>"$edges"
done < <(includes cadhost)

# The module's side includes nothing of cadhost.
while read -r from to; do
  [[ $to == cadhost/* ]] && fail "$from includes $to: the module knows only the host interface"
done < <(includes host transform files ui commands platform)

for dir in cadhost/*/; do
  r=$(basename "$dir")
  [[ -n ${floor[$r]:-} ]] || fail "cadhost/$r/ has no floor in scripts/layers.sh"
done

echo "Includes from room to room (floor: room -> room, number of includes):"
while read -r count a b; do
  fa=${floor[$a]:-?}
  fb=${floor[$b]:-?}
  echo "  $fa: $a -> $b ($count)"
done < <(awk '{print $1, $2}' "$edges" | sort | uniq -c | awk '{print $1, $2, $3}' | sort -k2,2 -k3,3)

while read -r a b from to; do
  fa=${floor[$a]:-}
  fb=${floor[$b]:-}
  [[ -n $fa && -n $fb ]] || continue
  ((fb > fa)) && fail "$from includes $to: $a (floor $fa) reaches up to $b (floor $fb)"
done <"$edges"

# A circle among rooms; tsort names the rooms on it.
if ! loops=$(awk '{print $1, $2}' "$edges" | sort -u | tsort 2>&1 >/dev/null) || [[ -n $loops ]]; then
  fail "rooms include each other in a circle: $(grep -v 'input contains a loop' <<<"$loops" | sed 's/^tsort: //' | tr '\n' ' ')"
fi

exit $status
