#!/usr/bin/env bash
# Checks that every include points down the layers, never up:
#   Heliq < platform < PrayerCore < services < app, widgets
# (app and widgets sit side by side and include neither each other.) Prints each upward include and
# fails if there is one; prints the include count per pair of layers otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case $1 in
    Heliq) echo 0 ;; platform) echo 1 ;; PrayerCore) echo 2 ;; services) echo 3 ;;
    app | widgets) echo 4 ;; *) echo "" ;;
  esac
}

bad=0
declare -A counts=()
while IFS=: read -r file _ target; do
  from=${file%%/*}
  to=${target%%/*}
  from_rank=$(rank "$from")
  to_rank=$(rank "$to")
  [ -z "$to_rank" ] && continue
  counts["$from -> $to"]=$(( ${counts["$from -> $to"]:-0} + 1 ))
  if (( to_rank > from_rank )) || { [ "$from" != "$to" ] && (( to_rank == from_rank )); }; then
    echo "upward include: $file includes $target"
    bad=1
  fi
done < <(grep -rnoE --include='*.cpp' --include='*.hpp' --include='*.h' '^#include "[^"]+"' \
           Heliq platform PrayerCore services app widgets | sed -E 's/#include "([^"]+)"/\1/')

for pair in "${!counts[@]}"; do echo "${counts[$pair]} $pair"; done | sort -k2
exit $bad
