#!/bin/sh
# Runs a command beside two private PulseAudio servers, A and B, one for each
# of two clients. Each server has a speaker (a null sink whose sound is
# recorded into a file for the whole run) and a microphone (the monitor of a
# second null sink into which a warbling tone of the server's own is played
# for the whole run). The command's first word is the script that runs a
# Windows program under Wine. The command finds the servers in its
# environment:
#   VESK_LAUNCH_A, VESK_LAUNCH_B  programs that run a Windows program under
#                               Wine with the server as its sound (arguments:
#                               the Unix folder to start in, the program and
#                               its arguments); a Windows program started the
#                               usual way shares its parent's Unix environment,
#                               so it cannot be given a server of its own;
#   VESK_HEARD_A, VESK_HEARD_B  what each speaker played (raw 16-bit 16 kHz mono);
#   VESK_TONE_A, VESK_TONE_B    the tone each microphone hears, in Hz.
# Sound goes from one server to the other only through the command.
set -u
dir=$(mktemp -d /tmp/vesk-sound.XXXXXX) || exit 1
pids=""
status=1
runner="$1"

# server name tone: starts the server, its tone and its recorder.
start_server() {
  d="$dir/$1"
  mkdir -p "$d/home" "$d/run"
  cat > "$d/default.pa" <<PA
load-module module-native-protocol-unix socket=$d/run/native auth-anonymous=1
load-module module-null-sink sink_name=speaker rate=16000 channels=1 sink_properties=device.description=Speaker
load-module module-null-sink sink_name=mic rate=16000 channels=1 sink_properties=device.description=Microphone
set-default-sink speaker
set-default-source mic.monitor
PA
  HOME="$d/home" XDG_RUNTIME_DIR="$d/run" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes --log-target=file:"$d/pulse.log" -F "$d/default.pa" &
  pids="$pids $!"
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
  # The tone warbles (a steady tone is what a canceller or a level control
  # may learn away) and lasts longer than any run.
  sox -n -r 16000 -c 1 -b 16 -e signed-integer -t raw - synth 3600 sine "$2" tremolo 4 50 vol 0.3 2>/dev/null |
    HOME="$d/home" PULSE_SERVER="$server" pacat --raw --format=s16le --rate=16000 --channels=1 \
      --latency-msec=20 -d mic 2>/dev/null &
  pids="$pids $!"
  : > "$d/heard.raw"
  HOME="$d/home" PULSE_SERVER="$server" parec --raw --format=s16le --rate=16000 --channels=1 \
    --latency-msec=20 -d speaker.monitor > "$d/heard.raw" 2>/dev/null &
  pids="$pids $!"
  cat > "$d/launch.sh" <<LAUNCH
#!/bin/sh
cd "\$1" || exit 1
shift
PULSE_SERVER="$server" exec "$runner" "\$@"
LAUNCH
  chmod +x "$d/launch.sh"
  eval "VESK_LAUNCH_$1=\$d/launch.sh; VESK_HEARD_$1=\$d/heard.raw; VESK_TONE_$1=\$2"
  export "VESK_LAUNCH_$1" "VESK_HEARD_$1" "VESK_TONE_$1"
}

if start_server A 440 && start_server B 1250; then
  "$@"
  status=$?
fi
# Ending a server ends its tone player and recorder too.
for pid in $pids; do kill "$pid" 2>/dev/null; done
for pid in $pids; do wait "$pid" 2>/dev/null; done
rm -rf "$dir"
exit $status
