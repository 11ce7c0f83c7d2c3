#!/usr/bin/env bash
# Frame rate of the gameplay window with the HUD up and without it, measured
# in one run: a screenshot run (frame cap off) under Xvfb presses F3 every 4 s
# from 2 s on, so the HUD goes and comes back twice, and the game logs the
# rate of each stretch (the first holds the start-up and is not counted).
# Alternating stretches keep a change of the machine's load from favouring
# one side.
#
#   bench/hud_fps.sh [path/to/haybrook] [WxH] [cpus]
set -euo pipefail
GAME=${1:-build/release/haybrook}
SIZE=${2:-1280x720}
CPUS=${3:-0,1}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for t in 2 6 10 14 18; do printf '%s key F3 down\n%s.1 key F3 up\n' "$t" "$t"; done > "$tmp/keys.txt"
SDL_AUDIODRIVER=dummy taskset -c "$CPUS" xvfb-run -a -s "-screen 0 1920x1920x24" \
  "$GAME" --screenshot "$tmp/shot.png" --frames 1100 --size "$SIZE" --data-dir "$tmp/data" \
  --input "$tmp/keys.txt" > "$tmp/log.txt" 2>&1 || { echo "the run failed"; tail -5 "$tmp/log.txt"; exit 1; }
grep -o "HUD [a-z]*: .*" "$tmp/log.txt" | tail -n +2 |
  awk -v s="$SIZE" -v c="$CPUS" '
    { print s ", cores " c ": " $0; n[$2] += $3; t[$2] += $6 }
    END {
      if (t["hidden:"] > 0 && t["shown:"] > 0) {
        a = n["shown:"] / t["shown:"]; b = n["hidden:"] / t["hidden:"]
        printf "%s, cores %s: %.1f fps with the HUD, %.1f without: %.1f %%\n", s, c, a, b, 100 * a / b
      }
    }'
