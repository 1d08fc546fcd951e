#!/usr/bin/env bash
# Miradel's benchmark: conversion routes (ours against libswscale), the
# post-processing chain and the codecs, natively and as the MinGW build
# under Wine (32-bit, or 64-bit where 32-bit code cannot run); under Wine
# also the receiving side per drawing strategy (decode, filter, overlay,
# draw) and VIDEO_Render_Write under load. Prints `name: value` lines.
# Usage: run.sh [convert|filters|codecs|render]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/env.sh"
bash "$ROOT/scripts/setup.sh" >/dev/null
bash "$ROOT/scripts/build.sh" >/dev/null

# Native: an optimised build of the portable sources without sanitizers.
out="$VESK_HOST_BUILD/bench"
mkdir -p "$out"
sources=()
for f in "$ROOT"/miradel/{common,picture,postproc,overlay}/*.cpp "$ROOT"/miradel/codecs/EncoderTable.cpp \
         "$ROOT"/platform/codecs/engine/*.cpp "$ROOT"/miradel/bench/MiradelBench.cpp; do
  # The Win32 glue: sources that include <windows.h> or a header that does.
  grep -qE '^#include (<windows.h>|"WorkerThread.h"|"PosOverlayList.h"|"ScopedLock.h")' "$f" && continue
  sources+=("$f")
done
newer="$( [ -x "$out/miradel_bench" ] && find "$ROOT/miradel" "$ROOT/platform/codecs" "$ROOT/include" \( -name '*.cpp' -o -name '*.h' \) -newer "$out/miradel_bench" | head -1 || true)"
if [ ! -x "$out/miradel_bench" ] || [ -n "$newer" ]; then
  c++ -std=c++17 -O2 -DNDEBUG -I"$ROOT/miradel" -I"$ROOT/miradel/exports" -I"$ROOT/include" -I"$ROOT/platform/codecs/engine" \
      "${sources[@]}" $(pkg-config --cflags --libs libswscale libpostproc libavcodec libavutil) -lpthread \
      -o "$out/miradel_bench"
fi
"$out/miradel_bench" "$@"

# The MinGW build under Wine.
source "$ROOT/scripts/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "" bench
echo "== the $VESK_WIN_ROUTE Windows build under Wine =="
WINEPATH="$VESK_WIN_BUILD/bin" "$VESK_WINE" "$VESK_WIN_BUILD/bench/miradel_bench.exe" "$@" 2>/dev/null | tr -d '\r'
