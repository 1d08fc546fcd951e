#!/usr/bin/env bash
# Hestel's benchmark: the message store natively (an optimised build without
# sanitizers, Debian's SQLite) and under Wine (the Windows build's store and
# message view; the 32-bit build, or the 64-bit one where 32-bit code cannot
# run). Prints "name: value" lines prefixed with native_ and wine_.
set -euo pipefail
source "$(cd "$(dirname "$0")/../../.." && pwd)/scripts/env.sh"
src="$VESK_ROOT/platform/hestel"
out="$VESK_HOST_BUILD/hestel-bench"
rm -rf "$out/native" && mkdir -p "$out/native"
clang++ -std=c++17 -O2 -DNDEBUG -DHESTEL_STATIC \
  -I"$src/include" -I"$src/core" -I"$src/history" -I"$VESK_ROOT/include" \
  "$src"/history/*.cpp "$src/core/ChatRecordText.cpp" "$src/core/XmlMarkup.cpp" "$src/core/CXmlHelper.cpp" \
  "$src/core/FileBytes.cpp" "$src/core/SecretBoxHost.cpp" "$src/bench/StoreBench.cpp" -lsqlite3 \
  -o "$out/hestel_store_bench"
"$out/hestel_store_bench" "$out/native" | sed 's/^/native_/'

bash "$VESK_ROOT/scripts/build.sh" >/dev/null
win_build="$(vesk_win_build "$(vesk_win_route)")"
cmake --build "$win_build" --target hestel_store_bench hestel_view_bench >/dev/null
source "$VESK_ROOT/scripts/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "" bench
echo "wine: the $VESK_WIN_ROUTE build" >&2
work="$VESK_WIN_BUILD/test-output/hestel-bench"
rm -rf "$work" && mkdir -p "$work"
"$VESK_WIN_BUILD/wine-run.sh" "$VESK_WIN_BUILD/bench/hestel_store_bench.exe" "Z:$work" | tr -d '\r' | sed 's/^/wine_/'
"$VESK_WIN_BUILD/wine-run.sh" "$VESK_WIN_BUILD/bench/hestel_view_bench.exe" | tr -d '\r' | sed 's/^/wine_/'
