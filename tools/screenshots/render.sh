#!/usr/bin/env bash
# Renders the screenshot set into build/screenshots/ (not committed): every screen in English and
# Indonesian, light and dark, right-to-left, and at double density.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target orvessa-screenshots
QT_QPA_PLATFORM=offscreen build/release/tests/orvessa-screenshots build/screenshots "$@"
