#!/usr/bin/env bash
# Benchmark of Sonvel's echo canceller and resampler against Speex DSP and
# WebRTC audio processing on the same signals (`scripts/bench.sh sonvel`).
# Builds the benchmark natively with the peers and for Windows (i686, or
# x86_64 where 32-bit code cannot run; run under Wine, our code only), makes
# speech with espeak-ng and sox, and prints `name: value` lines.
set -euo pipefail
source "$(dirname "$0")/../../scripts/env.sh"
out="${VESK_BENCH_DIR:-$VESK_BUILD/sonvel-bench}"
mkdir -p "$out"

# Speech: a far talker and a near talker with another voice.
speech=()
if command -v espeak-ng >/dev/null && command -v sox >/dev/null; then
  far_text="The weather service expects light rain in the morning, clearing towards noon, with a fresh wind from the west.
Trains on the northern line run every twenty minutes until the repairs on the old bridge are finished next month.
Please remember to bring the signed forms to the front desk before Friday, together with a copy of your ticket.
The library will stay open late on Thursday evenings, and the reading room on the second floor has new lamps."
  near_text="Hello, can you hear me now? I think the line was breaking up for a moment. Let us go through the list again,
starting with the numbers from last week, and then we can talk about the plans for the summer."
  espeak-ng -v en -s 160 -w "$out/far.wav" "$far_text" 2>/dev/null
  espeak-ng -v en+f3 -s 170 -w "$out/near.wav" "$near_text" 2>/dev/null
  for f in far near; do
    sox "$out/$f.wav" -r 16000 -c 1 -b 16 -e signed-integer -t raw "$out/$f.raw"
  done
  speech=("$out/far.raw" "$out/near.raw")
fi

echo "== native (x86-64) =="
cmake -S "$VESK_ROOT/sonvel/bench" -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/native" >/dev/null
"$out/native/sonvel_aec_bench" "${speech[@]}"

# The Windows build under Wine: i686 like the deliverables, or x86_64 where
# this machine cannot run 32-bit code (see scripts/env.sh).
route="$(vesk_win_route)"
arch=i686
[ "$route" = x64 ] && arch=x86_64
echo "== $arch Windows build under Wine =="
cmake -S "$VESK_ROOT/sonvel/bench" -B "$out/win-$arch" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$VESK_ROOT/cmake/mingw-$arch.cmake" >/dev/null
cmake --build "$out/win-$arch" >/dev/null
VESK_BUILD="$out" VESK_BUILD_X64="$out" source "$VESK_ROOT/scripts/wine-session.sh"
VESK_BUILD="$out" VESK_BUILD_X64="$out" wine_session_start "$route" bench
trap wine_session_stop EXIT
args=(--cpu-only)
for f in "${speech[@]}"; do args+=("$("$VESK_WINE" winepath -w "$f")"); done
"$VESK_WINE" "$out/win-$arch/sonvel_aec_bench.exe" "${args[@]}" | tr -d '\r' |
  sed -e "s/^aec\.sonvel\./aec.sonvel_wine_$arch./" -e "s/^resampler\.sonvel\./resampler.sonvel_wine_$arch./"
