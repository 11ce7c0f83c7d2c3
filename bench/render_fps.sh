#!/usr/bin/env bash
# Frames per second of the gameplay scene, rendered in a window under Xvfb
# (Mesa's llvmpipe), with the frame cap off: a screenshot run steps frames as
# fast as it can. Start-up is taken out by timing a short and a long run.
#
#   bench/render_fps.sh [path/to/haybrook] [WxH]
# prints the figure for 2 cores (taskset -c 0,1) and for all cores.
set -euo pipefail
GAME=${1:-build/haybrook}
SIZE=${2:-1280x720}
SHORT=30
LONG=330
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run() {  # cpus frames -> seconds
  local cpus=$1 frames=$2 t0 t1
  t0=$(date +%s.%N)
  SDL_AUDIODRIVER=dummy taskset -c "$cpus" xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$GAME" --screenshot "$tmp/shot.png" --frames "$frames" --size "$SIZE" --data-dir "$tmp/data" >/dev/null 2>&1
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }' 
}

all="0-$(($(nproc) - 1))"
for cpus in 0,1 "$all"; do
  a=$(run "$cpus" $SHORT)
  b=$(run "$cpus" $LONG)
  awk -v a="$a" -v b="$b" -v n=$((LONG - SHORT)) -v s="$SIZE" -v c="$cpus" \
    'BEGIN { printf "%s, cores %s: %.1f fps\n", s, c, n / (b - a) }' 
done
