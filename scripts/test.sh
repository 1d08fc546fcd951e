#!/usr/bin/env bash
# Sets up (when needed), builds and runs every test: the host build's
# portable-core tests and fuzz runs natively, then the Windows tests under
# Wine — from the 32-bit build where 32-bit code runs, else from the 64-bit
# build of the same sources (the 32-bit deliverables' export tables are then
# read with objdump). Extra arguments go to ctest (e.g. `scripts/test.sh -L sendrik`).
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$VESK_ROOT/scripts/wine-session.sh"

route="$(vesk_win_route)"
if [ "$route" = x64 ]; then
  echo "== Windows tests: 64-bit build under wine64 (this machine cannot run 32-bit code, or VESK_WIN_TESTS=x64) =="
else
  echo "== Windows tests: 32-bit build under Debian's 32-bit Wine =="
fi

# Each phase's time is printed at the end (and on a failure).
VESK_PHASE_LOG="$(mktemp)"
export VESK_PHASE_LOG
print_phases() {
  echo "== time of each phase (seconds) =="
  awk -F'\t' '{ printf "  %-28s %6d%s\n", $1, $2, ($3 == 0 ? "" : "  (failed)"); total += $2 }
               END { printf "  %-28s %6d\n", "total", total }' "$VESK_PHASE_LOG"
  rm -f "$VESK_PHASE_LOG"
}
finish() { wine_session_stop; print_phases; }
trap finish EXIT

vesk_phase "set-up" bash "$VESK_ROOT/scripts/setup.sh"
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

echo "== host build: portable cores (sanitizers, fuzzing) =="
vesk_phase "host tests" ctest --test-dir "$VESK_HOST_BUILD" --output-on-failure -j "$VESK_JOBS" --no-tests=ignore "$@" || status=1

if [ "$route" = x64 ]; then
  echo "== 32-bit deliverables: export tables =="
  vesk_phase "export tables" ctest --test-dir "$VESK_BUILD" --output-on-failure -j "$VESK_JOBS" --no-tests=ignore -L '^exports$' "$@" || status=1
  echo "== 64-bit test build under wine64 =="
else
  echo "== 32-bit build under Wine =="
fi
vesk_phase "Wine session start" wine_session_start "$route"
vesk_phase "test desktops start" wine_desktops_start
# Tests labelled win32 only make sense for the 32-bit binaries.
skip=()
[ "$route" = x64 ] && skip=(-LE '^win32$')
vesk_phase "Windows tests" ctest --test-dir "$VESK_WIN_BUILD" --output-on-failure -j "$(wine_test_jobs)" --no-tests=ignore "${skip[@]}" "$@" || status=1
exit $status
