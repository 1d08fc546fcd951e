#!/usr/bin/env bash
# Benchmark of Sonvel's echo canceller and resampler against Speex DSP and
# WebRTC audio processing on the same signals (`scripts/bench.sh sonvel`).
# Builds the benchmark natively with the peers and for Windows (i686, or
# x86_64 where 32-bit code cannot run; run under Wine, our code only), makes
# speech with espeak-ng and sox (the far and near talkers of the rooms, and
# about 100 s of far speech for the room that changes mid-talk), and prints
# `name: value` lines.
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
  # About 100 s of a far end that talks as in a call: sentences in Chinese
  # and English, each followed by a pause of 0.8 to 2 s (the room that
  # changes mid-talk: its change at 50 s falls within a sentence).
  sentences=(
    "en|Good morning, this is the weekly call about the new office and the move next month."
    "cmn|大家好，我们今天讨论一下下个月搬家的安排。"
    "en|The movers will come on Tuesday at eight, so please pack your desks on Monday evening."
    "cmn|请大家在星期一晚上把自己的东西装好，箱子上写上名字。"
    "en|Each box needs a label with your name, your room number and the word fragile where it fits."
    "cmn|新办公室在三楼，会议室比现在的大一些，也有更多的窗户。"
    "en|The network will be down from Tuesday noon until Wednesday morning, when the cables are tested."
    "cmn|网络星期二中午停止，星期三早上恢复，请提前保存好你的文件。"
    "en|If you need anything from the store room, ask Lin before Friday, because it closes for a week."
    "cmn|如果有问题，可以给我发邮件，或者在下次会议上提出来。"
    "en|The kitchen on the new floor is larger, and the coffee machine finally works again."
    "cmn|谢谢大家的配合，我们下周同一时间再见。"
  )
  pauses=(1.2 1.8 1.5 2.0 1.6 1.0 1.4 0.8 1.7 1.1 1.3 0.9)
  parts=()
  for i in "${!sentences[@]}"; do
    voice="${sentences[$i]%%|*}"
    espeak-ng -v "$voice" -s 155 -w "$out/talk-$i.wav" "${sentences[$i]#*|}" 2>/dev/null
    sox "$out/talk-$i.wav" -r 16000 -c 1 -b 16 "$out/talk-$i-16k.wav" gain -3 pad 0 "${pauses[$i]}"
    parts+=("$out/talk-$i-16k.wav")
  done
  sox "${parts[@]}" -e signed-integer -t raw "$out/talk.raw"
  rm -f "$out"/talk-*.wav
  speech+=("$out/talk.raw")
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
