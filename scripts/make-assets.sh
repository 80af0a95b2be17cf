#!/usr/bin/env bash
# Makes every sound and picture file that the shipped manifests name and that is not there yet
# (a new clip or texture in a manifest gets its file from here). Sounds are synthesised and pictures
# drawn by tools/make_assets.cpp from a random source seeded by each file's path, so a remade file
# has the same bytes. `--all` remakes every file, hand-made ones too; `--check` lists what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build build/release --target ravenmoor-make-assets >&2
build/release/ravenmoor-make-assets "$@" content
