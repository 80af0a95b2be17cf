#!/usr/bin/env bash
# The game's main job, headless: the demo pilot's tour of the whole game at a fixed seed — the
# main menu and "New Game", the arena, the weapon menu (a weapon unlocked by a rewarded video), the
# camera-feed scene and back, and the town (the car along its road, then a fight). Builds the ravenmoor executable (build output on
# standard error), then prints the game's log, with a summary after every stage (kills, score and
# rank, shots by weapon kind, unlocks, distance driven, the player's health) and the tour's summary
# at the end. The tour runs on a fresh data folder of its own (the unlock is stored there), so the
# same seed prints the same bytes every time. It also draws eight frames of the tour (offscreen, on
# Mesa's llvmpipe) and puts them side by side in build/demo/contact-sheet.png, so a person sees
# what happened. Extra arguments go to `ravenmoor run` (--seed N, --trace FILE, --dump FILE,
# --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build build/release --target ravenmoor >&2

# Seed 6 and a cap of 200 seconds (the tour ends the run after about 162) unless the arguments
# say otherwise.
defaults=()
[[ " $* " == *" --seed "* ]] || defaults+=(--seed 6)
[[ " $* " == *" --seconds "* || " $* " == *" --frames "* ]] || defaults+=(--seconds 200)

data=$(mktemp -d)
err=$(mktemp)
trap 'rm -rf "$data" "$err"' EXIT
[[ " $* " == *" --data-dir "* ]] || defaults+=(--data-dir "$data")

# Eight pictures of the tour (the menu, the arena three times, the weapon menu, the camera feed,
# the drive and the fight in the town) and the sheet that shows them together.
mkdir -p build/demo
rm -f build/demo/*-s.png
pictures=()
for t in 2 20 50 90 106 110 120 145; do pictures+=(--screenshot "$t:build/demo/$t-s.png"); done
pictures+=(--contact-sheet build/demo/contact-sheet.png)

echo "== the tour of the game, played by the demo pilot"
if ! build/release/ravenmoor run content/scenes/tour.json "${defaults[@]}" "${pictures[@]}" "$@" 2>"$err"; then
  cat "$err" >&2
  exit 1
fi
# The runner's closing line, without the wall-clock time, which differs from run to run.
sed -E 's/, [0-9.]+ wall s//' "$err"
echo "== pictures of the tour: build/demo/contact-sheet.png (and build/demo/*-s.png)"
