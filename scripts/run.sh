#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it, with its widget host, in the user's
# graphical session.
# Run it from a terminal inside the desktop session (not through sudo: the application belongs to the user;
# the installation step asks for sudo by itself when it needs to).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Orvessa needs a graphical session, and this shell has none: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  echo "Open a terminal inside your desktop session and run: bash scripts/run.sh" >&2
  exit 1
fi

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVESSA_BUILD_TESTS=OFF \
  -DORVESSA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/release --target Orvessa OrvessaIcon orvessa-widget-host Selvane
# The widget host shows the desktop widgets the user places from its gallery; it reads only the record the
# application shares and lives on its own, after the application ends, for as long as widgets are placed.
# Started only when none runs yet: a second host would just open the running one's gallery.
if ! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
     org.freedesktop.DBus.NameHasOwner string:org.orvessa.Orvessa.Widgets 2>/dev/null | grep -q "boolean true"; then
  setsid build/release/Orvessa/orvessa-widget-host </dev/null &
fi
build/release/Orvessa/Orvessa "$@"
