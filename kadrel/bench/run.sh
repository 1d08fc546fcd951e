#!/usr/bin/env bash
# Kadrel's benchmark: the send path against raw UDP, reassembly, loopback
# latency from the capture callback to the render write, and idle CPU —
# natively (an optimised build without sanitizers) and under Wine (the
# 32-bit build, or the 64-bit one where 32-bit code cannot run).
# Prints "name: value" lines prefixed with native_ and wine_.
set -euo pipefail
source "$(cd "$(dirname "$0")/../.." && pwd)/scripts/env.sh"
src="$VESK_ROOT/kadrel"
out="$VESK_HOST_BUILD/kadrel-bench"
mkdir -p "$out"
clang++ -std=c++17 -O2 -DNDEBUG -pthread \
  -I"$src/core" -I"$src/net" -I"$src/tests" -I"$VESK_ROOT/include" \
  "$src"/core/*.cpp "$src/net/RtpSocket.cpp" "$src/tests/CMemoryNet.cpp" "$src/tests/CFakeMiradelHost.cpp" \
  "$src/bench/KadrelBench.cpp" -o "$out/kadrel_bench"
"$out/kadrel_bench" | sed 's/^/native_/'

bash "$VESK_ROOT/scripts/build.sh" >/dev/null
source "$VESK_ROOT/scripts/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "" bench
echo "wine: the $VESK_WIN_ROUTE build" >&2
"$VESK_WIN_BUILD/wine-run.sh" "$VESK_WIN_BUILD/bench/kadrel_bench.exe" | tr -d '\r' | sed 's/^/wine_/'
