#!/usr/bin/env bash
# Runs the fuzz targets of the `fuzz` build, each for a bounded time, from its
# regression inputs in fuzz/corpus/<target>/.
#
#   fuzz/run.sh [--merge] [SECONDS] [TARGET...]
#
#   SECONDS   how long each target runs (default 20)
#   TARGET    the targets to run, by short name (draw, palette, ...; default all)
#   --merge   afterwards, fold the inputs that found new coverage into
#             fuzz/corpus/<target>/ (minimised by libFuzzer's merge), to be
#             committed as regression inputs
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
if [[ ${1:-} == --merge ]]; then
  merge=true
  shift
fi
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

scratch=$(mktemp -d "${TMPDIR:-/tmp}/mode13-fuzz-XXXXXX")
echo "fuzz: ${#targets[@]} targets, ${seconds} s each; scratch folder $scratch"
failed=()
for target in "${targets[@]}"; do
  program="$build/fuzz/${target}_fuzz"
  if [[ ! -x $program ]]; then
    echo "fuzz: $program is missing: cmake --workflow --preset fuzz" >&2
    exit 1
  fi
  mkdir -p "$scratch/$target/new" "fuzz/corpus/$target"
  log="$scratch/$target/log"
  status=0
  "$program" -max_total_time="$seconds" -seed="$seed" -timeout=60 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$scratch/$target/" \
    "$scratch/$target/new" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if ((status != 0)); then
    echo "fuzz: $target FAILED (status $status) after ${runs:-?} executions; its log and input:"
    grep -E 'fuzz check failed|ERROR|SUMMARY|runtime error' "$log" | head -5 || true
    ls "$scratch/$target/" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' |
      sed "s|^|  $scratch/$target/|" || true
    failed+=("$target")
    continue
  fi
  echo "fuzz: $target: ${runs:-?} executions, no finding"
  if [[ $merge == true ]]; then
    "$program" -merge=1 "fuzz/corpus/$target" "$scratch/$target/new" >>"$log" 2>&1
    echo "fuzz: $target: corpus now $(ls "fuzz/corpus/$target" | wc -l) inputs"
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzz: findings in ${failed[*]}; inputs kept in $scratch" >&2
  exit 1
fi
rm -rf "$scratch"
echo "fuzz: ${#targets[@]} passed, 0 failed"
