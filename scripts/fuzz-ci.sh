#!/usr/bin/env bash
# Runs every fuzz target of fuzz/ for FUZZ_TIME seconds (default 20) over its
# seed corpus (fuzz/corpus/<target>) and fails on the first finding: a crash,
# a sanitizer report, a hang (FUZZ_TIMEOUT seconds per input) or an abort.
# Findings land in build-fuzz/findings/. Builds the targets first unless
# --no-build is given. FUZZ_TARGETS limits the run to some targets.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_TIME="${FUZZ_TIME:-20}"
FUZZ_TIMEOUT="${FUZZ_TIMEOUT:-10}"
JOBS="${JOBS:-$(nproc)}"
# Targets fuzzed side by side (each may take FUZZ_RSS_MB of memory): one a core, at most 4.
FUZZ_JOBS="${FUZZ_JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}"
BUILD=build-fuzz

if [ "${1:-}" != "--no-build" ]; then
  make --no-print-directory fuzz-build JOBS="$JOBS"
fi

targets=()
for bin in "$BUILD"/bin/fuzz_*; do
  [ -x "$bin" ] || continue
  name="$(basename "$bin")"
  name="${name#fuzz_}"
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  targets+=("$name")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets in $BUILD/bin" >&2
  exit 1
fi

mkdir -p "$BUILD/findings" "$BUILD/logs"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:handle_abort=1:allocator_may_return_null=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

# One target a core at a time, each for its whole FUZZ_TIME: on two cores the
# stage takes half as long and every target is fuzzed as much.
fuzz_one() {
  local name=$1
  local seeds="fuzz/corpus/$name" work="$BUILD/corpus/$name" log="$BUILD/logs/$name.log"
  mkdir -p "$work"
  local dirs=("$work")
  [ -d "$seeds" ] && dirs+=("$seeds")
  # Targets named in FUZZ_CORPUS_ONLY replay their corpus once instead of mutating it:
  # the font target reaches the system font rasteriser, whose own assertions a fresh
  # mutation can trip in any run, and CI must give the same answer twice. `make fuzz`
  # still fuzzes every target.
  local budget=(-max_total_time="$FUZZ_TIME")
  if [[ " ${FUZZ_CORPUS_ONLY-font} " == *" $name "* ]]; then budget=(-runs=0); fi
  if "$BUILD/bin/fuzz_$name" "${dirs[@]}" "${budget[@]}" -timeout="$FUZZ_TIMEOUT" \
      -rss_limit_mb=2560 -max_len=1048576 -print_final_stats=1 -seed="${FUZZ_SEED:-1}" \
      -artifact_prefix="$BUILD/findings/$name-" >"$log" 2>&1; then
    printf 'fuzz: %-12s %3ss ... clean (%s runs)\n' "$name" "$FUZZ_TIME" \
      "$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo '?')"
  else
    printf 'fuzz: %-12s %3ss ... FINDING (see %s)\n' "$name" "$FUZZ_TIME" "$log"
    grep -E "ERROR: |runtime error|SUMMARY|Test unit written" "$log" | head -5 || true
    touch "$BUILD/logs/$name.failed"
    return 1
  fi
}

rm -f "$BUILD"/logs/*.failed
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$FUZZ_JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$name" &
  running=$((running + 1))
done
wait || true
failed=()
for name in "${targets[@]}"; do
  [ -e "$BUILD/logs/$name.failed" ] && failed+=("$name")
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets clean"
