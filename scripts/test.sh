#!/usr/bin/env bash
# Sets up (when needed), builds both builds and runs every test: the host
# build's portable-core tests and fuzz runs natively, then the Windows tests
# under Wine. Extra arguments go to ctest (e.g. `scripts/test.sh -L sendrik`).
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$VESK_ROOT/scripts/wine-session.sh"

bash "$VESK_ROOT/scripts/setup.sh"
bash "$VESK_ROOT/scripts/build.sh"

status=0
echo "== host build: portable cores (sanitizers, fuzzing) =="
ctest --test-dir "$VESK_HOST_BUILD" --output-on-failure -j "$VESK_JOBS" --no-tests=ignore "$@" || status=1

echo "== Windows build under Wine =="
trap wine_session_stop EXIT
wine_session_start
ctest --test-dir "$VESK_BUILD" --output-on-failure -j "$VESK_JOBS" --no-tests=ignore "$@" || status=1
exit $status
