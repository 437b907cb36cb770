#!/usr/bin/env bash
# mode13 side by side with mode13-straightforward, the demonstration written
# plainly in one C file (bench/straightforward/): the same runs, timed in turn,
# each repeated, the best and the median wall time of each, and each mode13
# run's time as a share of the straightforward program's.
#
#   bench/side_by_side.sh [BUILD_FOLDER [REPETITIONS]]
#
# BUILD_FOLDER defaults to build/release (cmake --workflow --preset release),
# REPETITIONS to 3. The runs: 10,000 frames on the default threads, on 1, 2,
# 4, 8 and all the usable cores' threads, and by the literal procedures; a
# 700-frame recording, and 7,000 frames recorded every one (on the default
# threads, on 8 and on all the usable cores' threads). The repetitions go
# round all the runs in turn, so that a change of load on a shared machine
# falls on every run alike. Under taskset (taskset -c 0,1
# bench/side_by_side.sh) every run keeps the cores given.
set -euo pipefail
# Times with a decimal point, whatever the locale.
export LC_ALL=C

usage() {
  sed -n '2,16s/^# \{0,1\}//p' "$0"
}

case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
esac
if (($# > 2)); then
  echo "side_by_side.sh: at most two arguments, the build folder and the repetitions" >&2
  exit 2
fi
build=${1:-build/release}
repetitions=${2:-3}
if ! [[ $repetitions =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "side_by_side.sh: the repetitions are a whole number from 1 to 9999, not '$repetitions'" >&2
  exit 2
fi
straightforward=$build/bench/mode13-straightforward
mode13=$build/mode13
for program in "$straightforward" "$mode13"; do
  if [[ ! -x $program ]]; then
    echo "side_by_side.sh: no $program (build it: cmake --workflow --preset release)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

ticks=12345
# The runs, by number; a run is set against the straightforward run of its own
# frame count (its base), and the straightforward runs against nothing (-1).
# The thread sweep: 1, 2, 4, 8 and every core this process may use.
cores=$(nproc)
names=(
  "straightforward, 1 frame"
  "straightforward, 10000 frames"
  "mode13, 10000 frames"
  "mode13 --threads 1, 10000 frames"
  "mode13 --threads 2, 10000 frames"
  "mode13 --threads 4, 10000 frames"
  "mode13 --threads 8, 10000 frames"
  "mode13 --threads $cores, 10000 frames"
  "mode13 --plain, 10000 frames"
  "straightforward, 700 frames"
  "mode13 --record, 700 frames"
  "straightforward, 7000 frames"
  "mode13 --record --every-frame, 7000"
  "  the same, --threads 8"
  "  the same, --threads $cores"
)
bases=(-1 -1 1 1 1 1 1 1 1 -1 9 -1 11 11 11)
run() {
  local headless=("$mode13" --headless --fps max --ticks "$ticks")
  case $1 in
    0) "$straightforward" --ticks "$ticks" --frames 1 ;;
    1) "$straightforward" --ticks "$ticks" --frames 10000 ;;
    2) "${headless[@]}" --frames 10000 ;;
    3) "${headless[@]}" --frames 10000 --threads 1 ;;
    4) "${headless[@]}" --frames 10000 --threads 2 ;;
    5) "${headless[@]}" --frames 10000 --threads 4 ;;
    6) "${headless[@]}" --frames 10000 --threads 8 ;;
    7) "${headless[@]}" --frames 10000 --threads "$cores" ;;
    8) "${headless[@]}" --frames 10000 --plain ;;
    9) "$straightforward" --ticks "$ticks" --frames 700 ;;
    10) "${headless[@]}" --frames 700 --record "$work/run.gif" ;;
    11) "$straightforward" --ticks "$ticks" --frames 7000 ;;
    12) "${headless[@]}" --frames 7000 --every-frame --record "$work/every.gif" ;;
    13) "${headless[@]}" --frames 7000 --every-frame --record "$work/every.gif" --threads 8 ;;
    14) "${headless[@]}" --frames 7000 --every-frame --record "$work/every.gif" --threads "$cores" ;;
  esac
}

# One timed run: its wall time in seconds on stdout. A run that fails ends the
# script with what it said.
time_run() {
  local TIMEFORMAT=%3R
  local seconds
  if ! seconds=$({ time run "$1" >/dev/null 2>"$work/stderr"; } 2>&1); then
    echo "side_by_side.sh: ${names[$1]} failed:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  echo "$seconds"
}

declare -A times
for ((round = 1; round <= repetitions; round++)); do
  for i in "${!names[@]}"; do
    times[$i]+="$(time_run "$i") "
  done
done

# best and median of a list of seconds
best_and_median() {
  tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '
    { t[NR] = $1 }
    END {
      median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%.3f %.3f\n", t[1], median
    }'
}

read -r load1 load5 load15 _ </proc/loadavg
echo "mode13 side by side: $build, tick count $ticks, best and median of $repetitions," \
  "$(nproc) cores, load average $load1 $load5 $load15 at the end"
printf '%-34s %9s %9s %15s %15s\n' run "best s" "median s" "share (best)" "share (median)"
declare -a best median
for i in "${!names[@]}"; do
  read -r "best[i]" "median[i]" < <(best_and_median "${times[$i]}")
  share_best=""
  share_median=""
  base=${bases[$i]}
  if ((base >= 0)); then
    share_best=$(awk -v t="${best[i]}" -v b="${best[base]}" 'BEGIN { printf "1/%.1f", b / t }')
    share_median=$(awk -v t="${median[i]}" -v b="${median[base]}" \
      'BEGIN { printf "1/%.1f", b / t }')
  fi
  printf '%-34s %9s %9s %15s %15s\n' "${names[$i]}" "${best[i]}" "${median[i]}" \
    "$share_best" "$share_median"
done
awk -v one="${best[0]}" -v many="${best[1]}" 'BEGIN {
  frame = (many - one) / 9999
  printf "straightforward program: %.1f us a frame, set-up %.1f ms (best times: (t10000 - t1) / 9999, t1 - a frame)\n",
    frame * 1e6, (one - frame) * 1e3
}'
