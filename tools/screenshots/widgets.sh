#!/usr/bin/env bash
# Renders the widgets into build/screenshots/widgets/ (not committed) from a build folder
# (default build/dev), building the renderer first.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/dev}
cmake --build "$build" --target widget-screenshots
QT_QPA_PLATFORM=offscreen "$build/tools/screenshots/widget-screenshots" build/screenshots/widgets
