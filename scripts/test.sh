#!/usr/bin/env bash
# Sets up (when needed), builds and runs every test: the host build's
# portable-core tests and fuzz runs natively, then the Windows tests under
# Wine — from the 32-bit build where 32-bit code runs, else from the 64-bit
# build of the same sources (the 32-bit deliverables' export tables are then
# read with objdump). Extra arguments go to ctest (e.g. `scripts/test.sh -L sendrik`).
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$VESK_ROOT/scripts/wine-session.sh"

# Each phase's time is printed at the end (and on a failure).
VESK_PHASE_LOG="$(mktemp)"
export VESK_PHASE_LOG
# The total is the time of the whole run: the fuzz runs go beside the
# Windows tests (see below).
print_phases() {
  echo "== time of each phase (seconds) =="
  awk -F'\t' -v total="$SECONDS" '{ printf "  %-28s %6d%s\n", $1, $2, ($3 == 0 ? "" : "  (failed)") }
               END { printf "  %-28s %6d\n", "total", total }' "$VESK_PHASE_LOG"
  rm -f "$VESK_PHASE_LOG"
}
# The fuzz runs' end and output (they end by themselves within their seconds).
fuzz_pid="" fuzz_log=""
fuzz_results() {
  [ -n "$fuzz_pid" ] || return 0
  echo "== host build: fuzz runs (beside the Windows tests) =="
  local rc=0
  wait "$fuzz_pid" || rc=$?
  fuzz_pid=""
  cat "$fuzz_log"
  rm -f "$fuzz_log"
  return $rc
}
finish() { fuzz_results || true; wine_session_stop; print_phases; }
trap finish EXIT

vesk_phase "set-up" bash "$VESK_ROOT/scripts/setup.sh"
# The route follows what set-up installed: before it, a fresh machine has no
# 32-bit Wine yet, and one that runs 32-bit code would be given the 64-bit
# route. The build and the tests of this run then keep the route chosen here.
route="$(vesk_win_route)"
export VESK_WIN_TESTS="$route"
if [ "$route" = x64 ]; then
  echo "== Windows tests: 64-bit build under wine64 (this machine cannot run 32-bit code, or VESK_WIN_TESTS=x64) =="
else
  echo "== Windows tests: 32-bit build under Debian's 32-bit Wine =="
fi
bash "$VESK_ROOT/scripts/build.sh"

# A fresh build has no timings yet: ctest gets the recorded ones of its kind
# of build, so that the long tests start first instead of last (it keeps its
# own afterwards).
seed_test_costs() {  # build folder, column of tests/test-costs.txt (2 host, 3 Windows)
  local file="$1/Testing/Temporary/CTestCostData.txt"
  [ -s "$file" ] && return 0
  mkdir -p "$(dirname "$file")"
  { awk -v col="$2" '!/^#/ && NF == 3 && $col != "-" { print $1, 1, $col }' "$VESK_ROOT/tests/test-costs.txt"
    echo ---; } > "$file"
}
seed_test_costs "$VESK_HOST_BUILD" 2
seed_test_costs "$(vesk_win_build "$route")" 3

status=0
# The project's libraries form layers without cycles (known ones, being
# removed, stand in scripts/library-graph-allowed.txt).
echo "== library graph =="
vesk_phase "library graph" python3 "$VESK_ROOT/scripts/library-graph.py" "$VESK_BUILD" || status=1

echo "== host build: portable cores (sanitizers) =="
vesk_phase "host tests" ctest --test-dir "$VESK_HOST_BUILD" --output-on-failure -j "$VESK_JOBS" --no-tests=ignore -LE '^fuzz$' "$@" || status=1

# Each fuzz run keeps a core busy for its seconds, while the Windows tests
# mostly wait (on two cores they used 259 s of processor time in 347 s): the
# fuzz runs go beside them, on half of the jobs (at least one) and at a lower
# priority, so the Windows tests keep the processor they had. Their output
# follows the Windows tests'.
fuzz_jobs=$(( VESK_JOBS / 2 > 1 ? VESK_JOBS / 2 : 1 ))
fuzz_log="$(mktemp)"
vesk_phase "fuzz runs (beside)" nice -n 10 ctest --test-dir "$VESK_HOST_BUILD" --output-on-failure -j "$fuzz_jobs" \
  --no-tests=ignore -L '^fuzz$' "$@" > "$fuzz_log" 2>&1 &
fuzz_pid=$!

if [ "$route" = x64 ]; then
  echo "== 32-bit deliverables: export tables =="
  vesk_phase "export tables" ctest --test-dir "$VESK_BUILD" --output-on-failure -j "$VESK_JOBS" --no-tests=ignore -L '^exports$' "$@" || status=1
  echo "== 64-bit test build under wine64 =="
else
  echo "== 32-bit build under Wine =="
fi
vesk_phase "Wine session start" wine_session_start "$route" tests
vesk_phase "test desktops start" wine_desktops_start
vesk_phase "Windows tests" ctest --test-dir "$VESK_WIN_BUILD" --output-on-failure -j "$(wine_test_jobs)" --no-tests=ignore "$@" || status=1
fuzz_results || status=1
exit $status
