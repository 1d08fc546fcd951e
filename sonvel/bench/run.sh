#!/usr/bin/env bash
# Benchmark of Sonvel's echo canceller and resampler against Speex DSP and
# WebRTC audio processing on the same signals (`scripts/bench.sh sonvel`).
# Builds the benchmark natively with the peers and for Windows (i686, or
# x86_64 where 32-bit code cannot run; run under Wine, our code only), makes
# speech with espeak-ng and sox (the far and near talkers of the rooms, and
# five far ends of 1 to 2.5 minutes for the rooms that change mid-talk), and
# prints `name: value` lines.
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
  # Far ends that talk as in a call, 1 to 2.5 minutes each: sentences in
  # Chinese and English from espeak-ng, each followed by a pause (seconds,
  # taken in turn). The first ("office") is the room that changes mid-talk;
  # all five are the far ends of the table of rooms whose path changes.
  # far_end NAME SPEED "PAUSES" "voice|sentence" ...
  far_end() {
    local name=$1 speed=$2
    local -a pauses=($3) parts=()
    shift 3
    local i=0 line
    for line in "$@"; do
      espeak-ng -v "${line%%|*}" -s "$speed" -w "$out/$name-$i.wav" "${line#*|}" 2>/dev/null
      sox "$out/$name-$i.wav" -r 16000 -c 1 -b 16 "$out/$name-$i-16k.wav" gain -3 pad 0 "${pauses[$((i % ${#pauses[@]}))]}"
      parts+=("$out/$name-$i-16k.wav")
      i=$((i + 1))
    done
    sox "${parts[@]}" -e signed-integer -t raw "$out/$name.raw"
    rm -f "$out/$name"-*.wav
    speech+=("$out/$name.raw")
  }
  far_end office 155 "1.2 1.8 1.5 2.0 1.6 1.0 1.4 0.8 1.7 1.1 1.3 0.9" \
    "en|Good morning, this is the weekly call about the new office and the move next month." \
    "cmn|大家好，我们今天讨论一下下个月搬家的安排。" \
    "en|The movers will come on Tuesday at eight, so please pack your desks on Monday evening." \
    "cmn|请大家在星期一晚上把自己的东西装好，箱子上写上名字。" \
    "en|Each box needs a label with your name, your room number and the word fragile where it fits." \
    "cmn|新办公室在三楼，会议室比现在的大一些，也有更多的窗户。" \
    "en|The network will be down from Tuesday noon until Wednesday morning, when the cables are tested." \
    "cmn|网络星期二中午停止，星期三早上恢复，请提前保存好你的文件。" \
    "en|If you need anything from the store room, ask Lin before Friday, because it closes for a week." \
    "cmn|如果有问题，可以给我发邮件，或者在下次会议上提出来。" \
    "en|The kitchen on the new floor is larger, and the coffee machine finally works again." \
    "cmn|谢谢大家的配合，我们下周同一时间再见。"
  # A quick English talker who hardly pauses.
  far_end news 175 "0.3 0.5 0.4 0.7 0.3 0.6" \
    "en+f3|Here is the news at six. The city council met this afternoon to discuss the new tram line along the river." \
    "en+f3|Work on the first section is to begin in the spring, and the council expects the line to open in two years." \
    "en+f3|Shop owners on the river road asked for help during the works, since fewer customers may come by." \
    "en+f3|In sport, the home team won its third match in a row, with two late goals in the second half." \
    "en+f3|The coach said the players had worked hard all week and deserved a quiet weekend with their families." \
    "en+f3|The weather stays dry tomorrow, with sunny spells in the morning and a light breeze from the south." \
    "en+f3|On Sunday clouds move in from the sea, and there may be showers in the hills by the evening." \
    "en+f3|The museum on the square opens a new hall on Saturday, with old maps of the harbour and the islands." \
    "en+f3|Entry is free for the first week, and school classes can book a guided tour on weekday mornings." \
    "en+f3|Finally, the lost dog that was found on the bridge last night is back home with its owners." \
    "en+f3|That was the news. The next bulletin follows at seven, after the music and the traffic report."
  # A slow Chinese talker with long pauses.
  far_end story 135 "2.4 1.6 3.0 2.0 2.6 1.5 2.8" \
    "cmn|从前有一个小村子，村子旁边有一条清清的小河。" \
    "cmn|每天早上，老人都会到河边去钓鱼，一坐就是半天。" \
    "cmn|有一天，一个孩子跑过来问他，为什么总是钓不到大鱼。" \
    "cmn|老人笑着说，钓鱼不是为了鱼，而是为了安静地想事情。" \
    "cmn|孩子听不明白，就坐在旁边陪着他，看着水面上的阳光。" \
    "cmn|过了很久，河里的鱼游了过来，在他们的脚边转来转去。" \
    "cmn|孩子高兴地叫了起来，老人却轻轻地把鱼放回了水里。" \
    "cmn|他说，明天它还会来，我们也还会在这里等它。" \
    "cmn|从那以后，孩子每天都来河边，和老人一起看日出。" \
    "cmn|很多年过去了，孩子长大了，也学会了安静地等待。" \
    "cmn|现在，他也常常坐在那条小河边，给别的孩子讲这个故事。"
  # Directions in American English, in short sentences with middling pauses.
  far_end directions 150 "0.9 1.3 0.7 1.1 1.5 0.8" \
    "en-us|Leave the station by the north exit and turn left at the bakery." \
    "en-us|Walk straight on for about five minutes until you see a small park on your right." \
    "en-us|Cross the park and take the narrow street behind the fountain." \
    "en-us|At the end of that street there is a blue door with a brass number seventeen." \
    "en-us|Ring the bell twice, and someone will come down to let you in." \
    "en-us|The office is on the fourth floor, but the lift is slow, so you may want to take the stairs." \
    "en-us|If you come by car, park in the garage under the shopping centre across the road." \
    "en-us|Keep the ticket, because we can stamp it at the front desk and the parking is then free." \
    "en-us|Please call me when you leave the station, so that I can put the coffee on." \
    "en-us|If you get lost, ask anyone for the old post office, it is right next to our building." \
    "en-us|See you on Thursday at ten, and have a safe journey." \
    "en-us|Oh, and bring an umbrella, the forecast says it might rain in the afternoon."
  # A meeting that starts in Chinese and turns to English, quicker, short pauses.
  far_end meeting 165 "0.6 1.0 0.5 1.2 0.8 0.4" \
    "cmn|我们先看一下上个月的数据，销售比去年同期增长了百分之十二。" \
    "cmn|北方市场的表现最好，南方因为天气原因稍微差一些。" \
    "en|Thank you. For our colleagues abroad, I will go on in English for the next part." \
    "en|The new product line reaches the shops in three weeks, a little later than we planned." \
    "cmn|包装的问题已经解决了，工厂下周开始正常生产。" \
    "en|Marketing will start the online campaign on the first of the month, with short videos." \
    "cmn|请各个部门在星期五之前把预算报上来，我们下次会议讨论。" \
    "en|Are there any questions so far? If not, let us move on to the hiring plan." \
    "cmn|我们计划今年再招十个人，主要是工程师和客户服务。" \
    "en|Interviews start next week, and every team lead should join at least two of them." \
    "cmn|好的，今天就到这里，谢谢大家，下周再见。"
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
