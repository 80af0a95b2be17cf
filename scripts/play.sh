#!/usr/bin/env bash
# The game's main job, headless: the arena played by the demo pilot for a minute of game time at a
# fixed seed. Builds the ravenmoor executable (build output on standard error), then prints the
# game's log, which ends with the pilot's summary: game time, kills, score and rank, shots fired,
# reloads, swaps and pick-ups, and the player's health or death. The same seed prints the same
# bytes every time. It also draws six frames of the minute (offscreen, on Mesa's llvmpipe) and puts
# them side by side in build/demo/contact-sheet.png, so a person sees what happened. Extra
# arguments go to `ravenmoor run` (--seed N, --trace FILE, --dump FILE, --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build build/release --target ravenmoor >&2

# Seed 6 and a cap of 70 seconds (the pilot ends the run after 60) unless the arguments say otherwise.
defaults=()
[[ " $* " == *" --seed "* ]] || defaults+=(--seed 6)
[[ " $* " == *" --seconds "* || " $* " == *" --frames "* ]] || defaults+=(--seconds 70)
# A fresh device each time unless --data-dir says otherwise: the level stores the unlocked weapons
# on its first start, and a later start on the same data would begin differently.
data=$(mktemp -d)
[[ " $* " == *" --data-dir "* ]] || defaults+=(--data-dir "$data")

# Six pictures of the minute and the sheet that shows them together.
mkdir -p build/demo
pictures=()
for t in 5 15 25 35 45 55; do pictures+=(--screenshot "$t:build/demo/$t-s.png"); done
pictures+=(--contact-sheet build/demo/contact-sheet.png)

err=$(mktemp)
trap 'rm -f "$err"; rm -rf "$data"' EXIT
echo "== the arena, played by the demo pilot"
if ! build/release/ravenmoor run content/scenes/arena-demo.json "${defaults[@]}" "${pictures[@]}" "$@" 2>"$err"; then
  cat "$err" >&2
  exit 1
fi
# The runner's closing line, without the wall-clock time, which differs from run to run.
sed -E 's/, [0-9.]+ wall s//' "$err"
echo "== pictures of the run: build/demo/contact-sheet.png (and build/demo/*-s.png)"
