#!/usr/bin/env bash
# Where the demo's steady frames allocate: runs bench_frame_allocations with RM_ALLOC_BACKTRACE
# (a frame number, or "all" for every counted frame; default all) and prints each distinct call
# stack once, the most frequent first, with how often it allocated and the bytes, by function and
# line, innermost first, leaving out operator new and the system headers' frames.
# Usage: bench/alloc_sites.sh [FRAME|all] [DEPTH]   (build/release must hold the benchmark)
set -euo pipefail
cd "$(dirname "$0")/.."
raw=$(mktemp)
trap 'rm -f "$raw"' EXIT
RM_ALLOC_BACKTRACE=${1:-all} build/release/bench/bench_frame_allocations 2>"$raw" >&2
python3 - "$raw" "${2:-4}" <<'PY'
import collections, re, subprocess, sys
depth = int(sys.argv[2])
stacks = collections.Counter()
size = collections.Counter()
cur, bytes_ = None, 0
def flush():
    if cur is not None:
        stacks[tuple(cur)] += 1
        size[tuple(cur)] += bytes_
for line in open(sys.argv[1]):
    m = re.match(r"-- allocation of (\d+) bytes", line)
    if m:
        flush()
        cur, bytes_ = [], int(m.group(1))
    elif cur is not None and line.startswith("  +0x"):
        off, lib = line.split(None, 1)
        cur.append((lib.strip(), off[1:]))
flush()
names = {}
def name(frame):
    if frame not in names:
        out = subprocess.run(["addr2line", "-Cfpi", "-e", frame[0], frame[1]], capture_output=True, text=True).stdout
        names[frame] = [re.sub(r" at /.*?/(engine|game|app|bench)/", r" at \1/", l.strip()) for l in out.splitlines()]
    return names[frame]
for stack, n in stacks.most_common():
    print(f"{n} allocations, {size[stack]} bytes")
    shown = 0
    for frame in stack:
        for l in name(frame):
            if shown < depth and "operator new" not in l and " at /usr/" not in l and not l.startswith("??"):
                print("    " + l)
                shown += 1
PY
