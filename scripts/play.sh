#!/usr/bin/env bash
# The game's main job, headless: builds the ravenmoor executable and runs the shipped first scene,
# printing the game's log. Extra arguments go to `ravenmoor run` (--seconds, --trace FILE, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release --target ravenmoor
echo "== ravenmoor run content/scenes/first.json" >&2
exec build/release/ravenmoor run content/scenes/first.json --seconds 10 "$@"
