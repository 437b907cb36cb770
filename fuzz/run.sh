#!/usr/bin/env bash
# Runs the fuzz targets of the `fuzz` build, each for a bounded time, from its
# regression inputs in fuzz/corpus/<target>/.
#
#   fuzz/run.sh [--merge] [--jobs N] [SECONDS] [TARGET...]
#
#   SECONDS   how long each target runs (default 20)
#   TARGET    the targets to run, by short name (draw, palette, ...; default all)
#   --merge   afterwards, fold the inputs that found new coverage into
#             fuzz/corpus/<target>/ (minimised by libFuzzer's merge), to be
#             committed as regression inputs
#   --jobs N  run N targets at a time (default 1). A target is one process on
#             one core, so on N free cores each still gets its SECONDS of a
#             whole core; give no more than there are.
#
# New inputs go to a scratch folder, not into the repository. A failure
# (crash, failed check, sanitizer report, timeout, leak) stops with status 1
# and leaves the failing input in the scratch folder, whose path is printed;
# copy it into fuzz/corpus/<target>/ once the fault is mended. The build is
# build/fuzz (cmake --workflow --preset fuzz), or $MODE13_FUZZ_BUILD.
# $MODE13_FUZZ_SEED fixes libFuzzer's seed (default: a new one each run); with
# the same seed and corpus a shorter run repeats the start of a longer one.
set -euo pipefail
cd "$(dirname "$0")/.."

merge=false
jobs=1
while (($# > 0)); do
  case $1 in
    --merge) merge=true; shift ;;
    --jobs)
      if [[ ! ${2:-} =~ ^[1-9][0-9]*$ ]]; then
        echo "fuzz: --jobs takes a number of targets to run at a time, 1 or more" >&2
        exit 2
      fi
      jobs=$2
      shift 2
      ;;
    *) break ;;
  esac
done
seconds=${1:-20}
shift || true
build=${MODE13_FUZZ_BUILD:-build/fuzz}
seed=${MODE13_FUZZ_SEED:-0}

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

for target in "${targets[@]}"; do
  if [[ ! -x $build/fuzz/${target}_fuzz ]]; then
    echo "fuzz: $build/fuzz/${target}_fuzz is missing: cmake --workflow --preset fuzz" >&2
    exit 1
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/mode13-fuzz-XXXXXX")
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, ${jobs} at a time; scratch folder $scratch"

# One target's run; what it says goes to $scratch/<target>/report, printed
# in the targets' order once they have all ended.
fuzz_one() {
  local target=$1
  local program="$build/fuzz/${target}_fuzz"
  local log="$scratch/$target/log" report="$scratch/$target/report"
  local status=0 runs
  "$program" -max_total_time="$seconds" -seed="$seed" -timeout=60 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$scratch/$target/" \
    "$scratch/$target/new" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if ((status != 0)); then
    {
      echo "fuzz: $target FAILED (status $status) after ${runs:-?} executions; its log and input:"
      grep -E 'fuzz check failed|ERROR|SUMMARY|runtime error' "$log" | head -5 || true
      ls "$scratch/$target/" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' |
        sed "s|^|  $scratch/$target/|" || true
    } >"$report"
    touch "$scratch/$target/failed"
    return 0
  fi
  echo "fuzz: $target: ${runs:-?} executions, no finding" >"$report"
  if [[ $merge == true ]]; then
    "$program" -merge=1 "fuzz/corpus/$target" "$scratch/$target/new" >>"$log" 2>&1
    echo "fuzz: $target: corpus now $(ls "fuzz/corpus/$target" | wc -l) inputs" >>"$report"
  fi
}

running=0
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target/new" "fuzz/corpus/$target"
  if ((running == jobs)); then
    wait -n || true  # a target's status is in its folder
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait || true

failed=()
for target in "${targets[@]}"; do
  if [[ ! -e $scratch/$target/report ]]; then
    echo "fuzz: $target ended without a report; its log: $scratch/$target/log"
    failed+=("$target")
    continue
  fi
  cat "$scratch/$target/report"
  if [[ -e $scratch/$target/failed ]]; then
    failed+=("$target")
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzz: findings in ${failed[*]}; inputs kept in $scratch" >&2
  exit 1
fi
rm -rf "$scratch"
echo "fuzz: ${#targets[@]} passed, 0 failed"
