#!/usr/bin/env bash
# Runs one CTest layer (the end-to-end tests by default), or the tests of a
# name pattern, many times in a row while other processes keep every core
# busy, and reports each failing run.
# A test that fails here only sometimes is a fault in the harness or the
# program. Not part of CI: a soak takes long.
#
#   scripts/soak.sh [RUNS] [BUILD_DIR]
#
#   RUNS       runs in a row (default 10)
#   BUILD_DIR  a configured folder with the program built (default build)
#   VORKAN_SOAK_LABEL     the CTest label to run (default e2e)
#   VORKAN_SOAK_TESTS     a CTest name pattern (-R) to run instead of the label,
#                         e.g. '^e2e\.windows$' (its fixtures come with it)
#   VORKAN_SOAK_HOGS      busy processes beside the tests (default 2)
#   VORKAN_SOAK_FUZZ=1    the fuzz programs of build-fuzz/ as the load instead
#                         (build them first: configure_and_build_fuzz)
#   VORKAN_SOAK_PARALLEL  tests CTest runs at once (default 2, as ./test.sh)
#
# Logs go to BUILD_DIR/soak/run-N.log; the summary ends with one line
# "soak: R runs, F failed" and the exit code is 1 when any run failed.
set -uo pipefail
cd "$(dirname "$0")/.."

runs="${1:-10}"
build="$(realpath "${2:-build}")"
label="${VORKAN_SOAK_LABEL:-e2e}"
if [ -n "${VORKAN_SOAK_TESTS:-}" ]; then
  selection=(-R "$VORKAN_SOAK_TESTS")
else
  selection=(-L "$label")
fi
hogs="${VORKAN_SOAK_HOGS:-2}"
parallel="${VORKAN_SOAK_PARALLEL:-2}"
logs="$build/soak"

if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "soak: $build is no configured build folder (configure_and_build first)" >&2
  exit 2
fi
mkdir -p "$logs"

load_pids=()
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${load_pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  load_pids=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM

if [ "${VORKAN_SOAK_FUZZ:-0}" = 1 ]; then
  mkdir -p "$logs/fuzz"
  for f in tests/fuzz/*_fuzz.cpp; do
    name="$(basename "$f" .cpp)"
    program="build-fuzz/tests/fuzz/$name"
    [ -x "$program" ] || { echo "soak: $program is missing" >&2; exit 2; }
    mkdir -p "$logs/fuzz/$name"
    LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp" \
      "$program" "$logs/fuzz/$name" "tests/fuzz/corpus/${name%_fuzz}" \
      >"$logs/fuzz/$name.log" 2>&1 &
    load_pids+=($!)
  done
  echo "soak: load: the fuzz programs (${#load_pids[@]})"
else
  for ((i = 0; i < hogs; i++)); do
    bash -c 'while :; do :; done' &
    load_pids+=($!)
  done
  echo "soak: load: $hogs busy processes"
fi

failed_runs=0
declare -A failures=()
times=()
for ((run = 1; run <= runs; run++)); do
  log="$logs/run-$run.log"
  start=$(date +%s)
  ctest --test-dir "$build" "${selection[@]}" --output-on-failure --parallel "$parallel" \
    >"$log" 2>&1
  rc=$?
  seconds=$(($(date +%s) - start))
  times+=("$seconds")
  if [ "$rc" -eq 0 ]; then
    echo "soak: run $run/$runs passed in $seconds s ($(grep -E 'tests passed' "$log"))"
  else
    failed_runs=$((failed_runs + 1))
    names=$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -oE '[0-9]+ - [^ ]+' |
      sed 's/^[0-9]* - //' | tr '\n' ' ')
    for name in $names; do
      failures[$name]=$((${failures[$name]:-0} + 1))
    done
    echo "soak: run $run/$runs FAILED in $seconds s: ${names:-exit code $rc} (log: $log)"
  fi
done

stop_load
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "soak: seconds a run: min $(head -1 <<<"$sorted"), median" \
  "$(sed -n "$(((${#times[@]} + 1) / 2))p" <<<"$sorted"), max $(tail -1 <<<"$sorted")"
for name in "${!failures[@]}"; do
  echo "soak: $name failed in ${failures[$name]} of $runs runs"
done
echo "soak: $runs runs, $failed_runs failed"
[ "$failed_runs" -eq 0 ]
