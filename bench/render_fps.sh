#!/usr/bin/env bash
# Frames per second of the gameplay scene, rendered in a window under Xvfb
# (Mesa's llvmpipe), with the frame cap off: a screenshot run steps frames as
# fast as it can. Start-up is taken out by timing a short and a long run; each
# figure is measured RUNS times (default 3) and printed as min and median.
#
#   bench/render_fps.sh [path/to/haybrook] [WxH]
# The binary defaults to the release build scripts/play makes. Prints the
# figures for 2 cores (taskset -c 0,1) and for all cores; a failed run stops
# the script with its output and status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
GAME=${1:-build/release/haybrook}
SIZE=${2:-1280x720}
RUNS=${RUNS:-3}
SHORT=30
LONG=330
if [ ! -x "$GAME" ]; then
  echo "render_fps: no game binary at $GAME (build it with scripts/play --version, or pass its path)" >&2
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run() {  # cpus frames -> seconds; exits the script on a failed run
  local cpus=$1 frames=$2 t0 t1
  rm -f "$tmp/shot.png"
  t0=$(date +%s.%N)
  if ! SDL_AUDIODRIVER=dummy taskset -c "$cpus" xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$GAME" --screenshot "$tmp/shot.png" --frames "$frames" --size "$SIZE" --data-dir "$tmp/data" \
    >"$tmp/out.txt" 2>&1 || [ ! -s "$tmp/shot.png" ]; then
    echo "render_fps: the run of $frames frames on cores $cpus failed:" >&2
    tail -20 "$tmp/out.txt" >&2
    exit 1
  fi
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}

all="0-$(($(nproc) - 1))"
for cpus in 0,1 "$all"; do
  rates=()
  for ((i = 0; i < RUNS; ++i)); do
    a=$(run "$cpus" $SHORT)
    b=$(run "$cpus" $LONG)
    rate=$(awk -v a="$a" -v b="$b" -v n=$((LONG - SHORT)) 'BEGIN { if (b > a) printf "%.1f", n / (b - a); else print "bad" }')
    if [ "$rate" = bad ]; then
      echo "render_fps: the long run took no longer than the short one ($b s vs $a s); no figure" >&2
      exit 1
    fi
    rates+=("$rate")
  done
  printf '%s\n' "${rates[@]}" | sort -g | awk -v s="$SIZE" -v c="$cpus" -v n="$RUNS" \
    '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
       printf "%s, cores %s: min %.1f fps, median %.1f fps over %d runs\n", s, c, v[1], m, n }'
done
