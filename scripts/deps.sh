#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Orvessa needs.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libhowardhinnant-date-dev tzdata
  nlohmann-json3-dev libplist-dev libpugixml-dev uuid-dev
  python3 python3-icalendar
  qt6-base-dev qt6-base-private-dev qt6-charts-dev qt6-qpa-plugins qt6-wayland
  qt6-positioning-dev libqt6positioning6-plugins libglib2.0-dev zlib1g-dev libxcb1-dev libxcb-xtest0-dev xvfb
  fonts-materialdesignicons-webfont fonts-dejavu-core
  dbus dbus-daemon dbus-bin dbus-session-bus-common
  desktop-file-utils
  openbox metacity mutter weston xwayland
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
