#!/usr/bin/env bash
# Builds the fuzz targets (clang 14, libFuzzer with AddressSanitizer and UBSan) into a build
# folder of their own and runs every target for SECONDS (default 30), as many at once as there
# are processors, each input limited to 1 s and each target to 2 GB. Fails when any target
# finds a crash, a time-out or a memory overrun, naming the target and the input it kept.
#   bash fuzz/run_fuzz.sh [SECONDS]        (bash setup.sh fuzz [SECONDS] runs this)
# DORVANEFE_FUZZ_BUILD_DIR sets the build folder (default build-fuzz/), DORVANEFE_FUZZ_JOBS the
# number of targets run at once (default: the processors this shell may use). The time limit
# is wall time: with more targets than processors, a slow input would time out only for
# waiting its turn. The corpus each target grows stays in <build>/corpus/<target>/ for the next
# run; failing inputs go to <build>/artifacts/<target>/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${DORVANEFE_FUZZ_BUILD_DIR:-$top/build-fuzz}"
seconds="${1:-30}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: bash setup.sh fuzz [SECONDS]" >&2; exit 2 ;;
esac

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DDORVANEFE_FUZZ=ON -DDORVANEFE_TESTS=OFF -DDORVANEFE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

bash "$top/fuzz/make_seeds.sh" "$build/seeds" "$build/fuzz/seed_squeeze"
# The harnesses write their files here; whatever a crashed run leaves stays inside the build.
export TMPDIR="$build/tmp"
mkdir -p "$TMPDIR"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

targets=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] && targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
done
at_once="${DORVANEFE_FUZZ_JOBS:-$(nproc)}"
echo "Fuzzing ${#targets[@]} targets for $seconds s each, $at_once at once: ${targets[*]}"

# A finished target leaves its exit status beside its log.
declare -A target_of
running=0
reap() {
  local done_pid status=0
  wait -n -p done_pid || status=$?
  echo "$status" >"$build/artifacts/${target_of[$done_pid]}.status"
  running=$((running - 1))
}
# An interrupted run stops the targets it started.
trap 'kill $(jobs -p) 2>/dev/null; exit 130' INT TERM
for t in "${targets[@]}"; do
  while [ "$running" -ge "$at_once" ]; do reap; done
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  rm -f "$build/artifacts/$t"/* "$build/artifacts/$t.status"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" "$build/seeds/$t" \
    >"$build/artifacts/$t.log" 2>&1 &
  target_of[$!]=$t
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do reap; done

failed=0
failed_targets=()
printf '\n%-15s %12s %10s %9s  %s\n' target runs exec/s rss_mb result
for t in "${targets[@]}"; do
  status=$(cat "$build/artifacts/$t.status" 2>/dev/null || echo 1)
  log="$build/artifacts/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  kept=$(find "$build/artifacts/$t" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | head -1)
  result=ok
  if [ "$status" -ne 0 ] || [ -n "$kept" ]; then
    failed=1
    case "$(basename "${kept:-none}")" in
      crash-*) result="crash" ;;
      timeout-*) result="time-out" ;;
      oom-*) result="memory overrun" ;;
      leak-*) result="memory leak" ;;
      *) result="failed (exit $status)" ;;
    esac
  fi
  printf '%-15s %12s %10s %9s  %s\n' "$t" "${runs:-?}" "${speed:-?}" "${rss:-?}" "$result"
  if [ "$result" != ok ]; then
    failed_targets+=("$t")
  fi
done

if [ "$failed" -ne 0 ]; then
  for t in "${failed_targets[@]}"; do
    log="$build/artifacts/$t.log"
    echo
    echo "=== fuzz_$t failed; its log ($log) ends:"
    tail -n 40 "$log"
    for f in "$build/artifacts/$t"/*; do
      [ -f "$f" ] || continue
      echo "--- kept input $f ($(stat -c %s "$f") bytes), first 512 bytes:"
      od -A x -t x1z -N 512 "$f"
    done
    echo "Keep it as a regression input: cp <input> $top/tests/data/fuzz-regressions/$t/<name>"
  done
  exit 1
fi
