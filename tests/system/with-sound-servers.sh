#!/bin/sh
# Runs a command beside two private PulseAudio servers, A and B, one for each
# of two clients, as two people on laptops in two rooms. Each server has:
# - a speaker: a null sink whose sound is recorded into a file for the whole
#   run;
# - a microphone: the monitor of a second null sink, into which the server's
#   talker speaks: noise in a band of its own (the two bands do not overlap,
#   so what a speaker plays tells who speaks), in syllables;
# - a room: what the speaker plays reaches the microphone as a laptop's does,
#   attenuated, delayed and with a decaying tail (ECHO_TAPS below), so a
#   program that does not cancel its echo sends the other side's voice back
#   to it.
# The command's first word is the script that runs a Windows program under
# Wine. The command finds the servers in its environment:
#   VESK_LAUNCH_A, VESK_LAUNCH_B  programs that run a Windows program under
#                               Wine with the server as its sound (arguments:
#                               the Unix folder to start in, the program and
#                               its arguments); a Windows program started the
#                               usual way shares its parent's Unix environment,
#                               so it cannot be given a server of its own;
#   VESK_HEARD_A, VESK_HEARD_B  what each speaker played (raw 16-bit 16 kHz mono);
#   VESK_VOICE_A, VESK_VOICE_B  each talker's band in Hz ("low-high");
#   VESK_TALK_A, VESK_TALK_B    each talker's switch: a file into which the
#                               command writes "on" or "off" (each talker
#                               starts on);
#   VESK_TALKING_A, VESK_TALKING_B  where the switch answers with the word
#                               once the talker speaks or is silent.
# VESK_SOUND_KEEP, when set, names a folder that keeps each server's log (at
# debug level, each line with the seconds since the server started:
# "Implicit underrun of 'audio stream #N'" is a program's playback running
# dry, which the test's count of breaks does not always see) and what each
# speaker played.
# Sound goes from one server to the other only through the command.
set -u
dir=$(mktemp -d /tmp/vesk-sound.XXXXXX) || exit 1
pids=""
status=1
runner="$1"
threads_first="$(cd "$(dirname "$0")" && pwd)/sound-threads-first.sh"
# The servers, talkers and recorders play the sound cards and the rooms,
# which do not wait for a busy processor: they run at real-time priority
# (where this may: without the right to, they run as they are); so does
# each program's sound path, and its other threads come before ordinary work
# (sound-threads-first.sh). A server gives its
# device threads real-time priority itself but leaves its main thread an
# ordinary one, and here (no shared memory) that thread carries
# every client's sound and answers the timing query Wine's sound timer makes
# every 10 ms while it holds the lock of Wine's whole sound path. On a loaded
# machine it answered up to 80 ms late, so Wine's 30-ms stream in the server
# ran dry, each time moving the room's echo by the gap: 1-507 times a run
# (median about 160) at loads 10-40 on 8 cores; with the main thread at
# real-time priority 0-130 (median 2).
first=""
chrt -r 3 true 2>/dev/null && first="chrt -r 3"
# The room's copies of the speaker's sound in the microphone, each "delay in
# ms:gain in dB": a first one and a tail that decays (VESK_ECHO_TAPS sets
# others).
ECHO_TAPS="${VESK_ECHO_TAPS:-40:-9 60:-17 108:-25}"

# Each tap of the room is a loopback from the speaker's monitor into the
# microphone's sink. Its delay stays as it starts: a loopback that adjusts
# its rate to keep its delay (the default) moves the echo by about three
# samples a second, a room no canceller can follow, while both sinks here run
# on one clock.
room_modules() {
  for tap in $ECHO_TAPS; do
    echo "load-module module-loopback source=speaker.monitor sink=mic latency_msec=${tap%%:*} adjust_time=0" \
      "source_dont_move=true sink_dont_move=true sink_input_properties=media.name=echo${tap%%:*}"
  done
}

# Prints the index of the server's sink input of that name (its
# "media.name"); runs with the server's environment.
sink_input() {
  LC_ALL=C timeout 10 pactl list sink-inputs | awk -v name="media.name = \"$1\"" '
    /^Sink Input #/ { id = substr($3, 2) } index($0, name) { print id }'
}

# Sets each tap's gain (its loopback's input into the microphone's sink,
# named after its delay); runs with the server's environment.
set_room_gains() {
  for tap in $ECHO_TAPS; do
    input=$(sink_input "echo${tap%%:*}")
    [ -n "$input" ] && pactl set-sink-input-volume "$input" "${tap#*:}dB" || return 1
  done
}

# server name: starts the server and its recorder, and makes its launcher.
start_server() {
  d="$dir/$1"
  mkdir -p "$d/home" "$d/run"
  cat > "$d/default.pa" <<PA
load-module module-native-protocol-unix socket=$d/run/native auth-anonymous=1
load-module module-null-sink sink_name=speaker rate=16000 channels=1 sink_properties=device.description=Speaker
load-module module-null-sink sink_name=mic rate=16000 channels=1 sink_properties=device.description=Microphone
$(room_modules)
set-default-sink speaker
set-default-source mic.monitor
PA
  HOME="$d/home" XDG_RUNTIME_DIR="$d/run" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes ${VESK_SOUND_KEEP:+--log-level=debug --log-time=1} --log-target=file:"$d/pulse.log" -F "$d/default.pa" &
  pids="$pids $!"
  main=$!
  server="unix:$d/run/native"
  for _ in $(seq 50); do
    if HOME="$d/home" PULSE_SERVER="$server" pactl info >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  if ! HOME="$d/home" PULSE_SERVER="$server" pactl info >/dev/null 2>&1; then
    echo "with-sound-servers: server $1 did not start" >&2
    cat "$d/pulse.log" >&2
    return 1
  fi
  # Once it runs (it resets its main thread's priority as it starts).
  [ -n "$first" ] && chrt -r -p 4 "$main" >/dev/null 2>&1
  if ! HOME="$d/home" PULSE_SERVER="$server" set_room_gains; then
    echo "with-sound-servers: server $1 has no room" >&2
    return 1
  fi
  : > "$d/heard.raw"
  HOME="$d/home" PULSE_SERVER="$server" $first parec --raw --format=s16le --rate=16000 --channels=1 \
    --latency-msec=20 -d speaker.monitor > "$d/heard.raw" 2>/dev/null &
  pids="$pids $!"
  cat > "$d/launch.sh" <<LAUNCH
#!/bin/sh
cd "\$1" || exit 1
shift
("$threads_first" \$\$ "$dir/raised" others </dev/null >/dev/null 2>&1 &)
PULSE_SERVER="$server" exec "$runner" "\$@"
LAUNCH
  chmod +x "$d/launch.sh"
  eval "VESK_LAUNCH_$1=\$d/launch.sh; VESK_HEARD_$1=\$d/heard.raw"
  export "VESK_LAUNCH_$1" "VESK_HEARD_$1"
}

# server band syllables: the server's talker speaks, for longer than any
# run, noise in its band of Hz ("low-high") in syllables (per second). The
# command switches it by writing "on" or "off" into VESK_TALK_<server>: the
# stream goes on, muted or not, and the word is then written into
# VESK_TALKING_<server>.
start_talker() {
  d="$dir/$1"
  $first sox -n -r 16000 -c 1 -b 16 -e signed-integer -t raw - synth 3600 whitenoise sinc "$2" tremolo "$3" 90 \
    2>/dev/null |
    HOME="$d/home" PULSE_SERVER="unix:$d/run/native" $first pacat --raw --format=s16le --rate=16000 --channels=1 \
      --latency-msec=20 --stream-name=talker -d mic 2>/dev/null &
  pids="$pids $!"
  echo on > "$d/talk"
  echo on > "$d/talking"
  (
    export HOME="$d/home" PULSE_SERVER="unix:$d/run/native"
    now=on
    while sleep 0.05; do
      read -r wanted < "$d/talk" || continue
      case "$wanted" in
        "$now") continue ;;
        on) mute=0 ;;
        off) mute=1 ;;
        *) continue ;;
      esac
      input=$(sink_input talker)
      [ -n "$input" ] && timeout 10 pactl set-sink-input-mute "$input" $mute || continue
      now=$wanted
      echo "$now" > "$d/talking"
    done
  ) &
  pids="$pids $!"
  eval "VESK_VOICE_$1=\$2; VESK_TALK_$1=\$d/talk; VESK_TALKING_$1=\$d/talking"
  export "VESK_VOICE_$1" "VESK_TALK_$1" "VESK_TALKING_$1"
}

if start_server A && start_server B; then
  start_talker A 300-1000 4
  start_talker B 1500-3500 5
  "$@"
  status=$?
fi
# Ending a server ends its talker and recorder too.
if [ -n "${VESK_SOUND_KEEP:-}" ] && mkdir -p "$VESK_SOUND_KEEP"; then
  for s in A B; do cp "$dir/$s/pulse.log" "$VESK_SOUND_KEEP/pulse-$s.log"; cp "$dir/$s/heard.raw" "$VESK_SOUND_KEEP/heard-$s.raw"; done
fi
# The wineserver serves other programs after this one.
for pid in $(sort -u "$dir/raised" 2>/dev/null); do chrt -o -p 0 "$pid" >/dev/null 2>&1; done
for pid in $pids; do kill "$pid" 2>/dev/null; done
for pid in $pids; do wait "$pid" 2>/dev/null; done
rm -rf "$dir"
exit $status
