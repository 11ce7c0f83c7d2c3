#!/usr/bin/env bash
# Frame rate of the gameplay window with the HUD up and without it, measured
# in one run: a screenshot run (frame cap off) under Xvfb presses F3 at 2 s
# (the HUD goes; the first stretch holds the start-up and is not counted), at
# 7 s (it comes back) and at 12 s, and the game logs the rate of each stretch.
#
#   bench/hud_fps.sh [path/to/haybrook] [WxH] [cpus]
set -euo pipefail
GAME=${1:-build/release/haybrook}
SIZE=${2:-1280x720}
CPUS=${3:-0,1}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/keys.txt" <<'KEYS'
2.0 key F3 down
2.1 key F3 up
7.0 key F3 down
7.1 key F3 up
12.0 key F3 down
12.1 key F3 up
KEYS
SDL_AUDIODRIVER=dummy taskset -c "$CPUS" xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$GAME" --screenshot "$tmp/shot.png" --frames 740 --size "$SIZE" --data-dir "$tmp/data" \
  --input "$tmp/keys.txt" 2>&1 | grep -o "HUD [a-z]*: .*" | tail -n 2 |
  awk -v s="$SIZE" -v c="$CPUS" '
    { fps[$2] = $(NF - 1); print s ", cores " c ": " $0 }
    END { if (fps["hidden:"] > 0) printf "%s, cores %s: with the HUD %.1f %% of the rate without it\n", s, c, 100 * fps["shown:"] / fps["hidden:"] }'
