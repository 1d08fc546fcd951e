#!/usr/bin/env bash
# Sendrik's benchmark: the 64 MiB loopback transfer, raw UDP blast and TCP
# copies, natively (an optimised build without sanitizers) and under Wine
# (the 32-bit build, or the 64-bit one where 32-bit code cannot run).
# Prints "name: value" lines prefixed with native_ and wine_. Usage: run.sh
# [clean|loss|impaired [rounds]] (the argument runs only part of the benchmark).
set -euo pipefail
source "$(cd "$(dirname "$0")/../.." && pwd)/scripts/env.sh"
src="$VESK_ROOT/sendrik"
out="$VESK_HOST_BUILD/sendrik-bench"
mkdir -p "$out"
clang++ -std=c++17 -O2 -DNDEBUG -pthread \
  -I"$src/exports" -I"$src/core" -I"$src/host" -I"$src/tests" -I"$VESK_ROOT/platform/portly" -I"$VESK_ROOT/platform/scrivel" \
  -I"$VESK_ROOT/include" "$src"/core/*.cpp "$src/host/CFtHostSystem.cpp" "$src/tests/CFtRelay.cpp" \
  "$VESK_ROOT/platform/portly/CUdpSocket.cpp" \
  "$VESK_ROOT"/platform/scrivel/Scrivel{Log,Folder}.cpp \
  "$src/bench/SendrikBench.cpp" -o "$out/sendrik_bench"
"$out/sendrik_bench" "$@" | sed 's/^/native_/'

bash "$VESK_ROOT/scripts/build.sh" >/dev/null
source "$VESK_ROOT/scripts/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "" bench
echo "wine: the $VESK_WIN_ROUTE build" >&2
"$VESK_WIN_BUILD/wine-run.sh" "$VESK_WIN_BUILD/bench/sendrik_bench.exe" "$@" | tr -d '\r' | sed 's/^/wine_/'
