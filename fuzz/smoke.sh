#!/usr/bin/env bash
# Gives every fuzz target a short run on its committed corpus: a reader that crashes, leaks or trips a
# sanitizer on the corpus or on what the fuzzer finds in a few seconds fails the run.
#   bash fuzz/smoke.sh <folder of the built targets> [seconds per target]
set -euo pipefail
bin=$1
seconds=${2:-5}
corpus_root="$(cd "$(dirname "$0")" && pwd)/corpus"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for target in "$bin"/fuzz_*; do
  [ -x "$target" ] && [ -f "$target" ] || continue
  name=$(basename "$target")
  corpus="$corpus_root/${name#fuzz_}"
  # New inputs go to the first folder, a scratch one, so the committed corpus stays as it is.
  mkdir -p "$scratch/$name"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$scratch/$name/" "$scratch/$name" "$corpus" >"$scratch/$name.log" 2>&1; then
    echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$name.log" | grep -o '[0-9]*$') runs"
  else
    echo "$name: FAILED"
    tail -n 60 "$scratch/$name.log"
    status=1
  fi
done
exit $status
