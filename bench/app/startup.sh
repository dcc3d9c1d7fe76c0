#!/usr/bin/env bash
# Start-up of the built application, offscreen: the time from starting the process to the first painted
# main window, and the resident memory half a second later. Each run starts a fresh process with empty
# settings in a temporary folder (the real home folder is never touched). With ORVESSA_PROBE_QUERY set, each
# run then searches the Locations screen for that text and the memory after the search is reported too.
#   [ORVESSA_PROBE_QUERY=Jakarta] bash bench/app/startup.sh [runs] [build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-15}
build=${2:-build/release}

if [ ! -x "$build/Orvessa/Orvessa" ] || [ "${ORVESSA_SKIP_BUILD:-0}" != 1 ]; then
  bash scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target Orvessa >/dev/null
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
times=()
inside=()
rss=()
searched=()
search_ms=()
for i in $(seq 1 "$runs"); do
  home="$scratch/run$i"
  mkdir -p "$home/config" "$home/data" "$home/runtime"
  chmod 700 "$home/runtime"
  start=$(date +%s%N)
  output=$(env XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=offscreen ORVESSA_STARTUP_PROBE=1 ORVESSA_STARTUP_PROBE_QUERY="${ORVESSA_PROBE_QUERY:-}" timeout 30 "$build/Orvessa/Orvessa" 2>/dev/null)
  painted=$(awk '/^first-paint-realtime-ns/ {print $2}' <<<"$output")
  age=$(awk '/^first-paint-process-ms/ {print $2}' <<<"$output")
  kb=$(awk '/^rss-kb/ {print $2}' <<<"$output")
  if [ -z "$painted" ] || [ -z "$kb" ]; then
    echo "run $i: the application reported no first paint" >&2
    exit 1
  fi
  times+=($(( (painted - start) / 1000000 )))
  inside+=("$age")
  rss+=("$kb")
  if [ -n "${ORVESSA_PROBE_QUERY:-}" ]; then
    after=$(awk '/^search-rss-kb/ {print $2}' <<<"$output")
    took=$(awk '/^search-ms/ {print $2}' <<<"$output")
    if [ -z "$after" ] || [ -z "$took" ]; then
      echo "run $i: the application reported no search" >&2
      exit 1
    fi
    searched+=("$after")
    search_ms+=("$took")
  fi
done

summary() { sort -n | awk '{a[NR]=$1} END {printf "median %d, min %d, max %d", a[int((NR+1)/2)], a[1], a[NR]}'; }
echo "machine: $(nproc) cores; $runs runs, offscreen"
echo "first run (cold caches as far as this run goes): ${times[0]} ms"
echo "start to first painted main window: $(printf '%s\n' "${times[@]}" | summary) ms   (goal: under 400 ms)"
echo "  the same from the process's own start time (without the shell's launch): $(printf '%s\n' "${inside[@]}" | summary) ms"
echo "machine load while measuring: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "resident memory after start:        $(printf '%s\n' "${rss[@]}" | awk '{print int($1/1024)}' | summary) MB   (goal: under 80 MB)"
if [ -n "${ORVESSA_PROBE_QUERY:-}" ]; then
  echo "city search for \"$ORVESSA_PROBE_QUERY\", click to answer: $(printf '%s\n' "${search_ms[@]}" | summary) ms"
  echo "resident memory after the search:   $(printf '%s\n' "${searched[@]}" | awk '{print int($1/1024)}' | summary) MB"
fi
