#!/usr/bin/env bash
# The widget host's resident memory with two placed widgets (one of each kind, medium), offscreen, in
# temporary XDG folders: prints VmRSS and VmHWM after the host has settled.
#   bash bench/widgets/host_rss.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
host="$build/Orvessa/orvessa-widget-host"
[ -x "$host" ] || { echo "no host at $host; build it first" >&2; exit 1; }

tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME/orvessa" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat > "$XDG_CONFIG_HOME/orvessa/org.orvessa.widget-host.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>placements</key>
	<array>
		<dict><key>id</key><string>a</string><key>kind</key><string>Orvessa.Schedule</string><key>family</key><string>systemMedium</string><key>x</key><integer>20</integer><key>y</key><integer>20</integer></dict>
		<dict><key>id</key><string>b</string><key>kind</key><string>Orvessa.Flight</string><key>family</key><string>systemMedium</string><key>x</key><integer>20</integer><key>y</key><integer>220</integer></dict>
	</array>
</dict>
</plist>
PLIST

"$host" &
pid=$!
sleep 4
grep -E 'VmRSS|VmHWM' "/proc/$pid/status"
