#!/bin/sh
# Runs a command beside a private PulseAudio server whose null sink is the
# default playback device and whose monitor is the default capture device:
# what a program plays comes back, in real time, as its microphone. Wine's
# audio driver finds the server through PULSE_SERVER.
#
# The sound path runs ahead of the machine's other work, as it does on
# Windows with a sound card (where this may: without the right to, it runs
# as it is): the server's main thread, which here (no shared memory) carries
# the program's sound and answers the timing query Wine's sound timer makes
# every 10 ms, the recorder that keeps the sink awake, and the program's
# sound threads and its wineserver (sound-threads-first.sh; the program's
# other threads, Wine's unnamed wave device thread among them, come before
# the machine's ordinary work). On a loaded
# machine they otherwise wait for the processor, Wine's 30-ms stream in the
# server runs dry and the playback falls behind the clock for good, by
# 0.3 to 1.7 s in 9 s at loads of 24 to 30 on 8 cores.
#
# The program also gets a wineserver of its own, in a copy of the session's
# prefix (as a test desktop has; see scripts/wine-session.sh). Wine's sound
# timer sets its event by a request to the wineserver, and one wineserver
# serves every program of its prefix: beside the rest of the Windows tests
# (eight at a time, loads of 12 to 26 on 8 cores) the echo loopback test's
# playback fell 110 to 864 ms behind the clock in 15 of 40 engine runs with
# the session's wineserver, and 117 to 180 ms in 3 of 40 with one of its
# own (interleaved runs). On Windows the kernel sets such events: a program
# does not queue behind the others'.
set -u
threads_first="$(cd "$(dirname "$0")/../../../tests/system" && pwd)/sound-threads-first.sh"
first=""
chrt -r 3 true 2>/dev/null && first="chrt -r 3"
dir=$(mktemp -d /tmp/sonvel-loop.XXXXXX) || exit 1
mkdir -p "$dir/home" "$dir/run"
cat > "$dir/default.pa" <<PA
load-module module-native-protocol-unix socket=$dir/run/native auth-anonymous=1
load-module module-null-sink sink_name=loop rate=16000 channels=1 sink_properties=device.description=Loopback
set-default-sink loop
set-default-source loop.monitor
PA
HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --use-pid-file=no --disable-shm=yes --log-target=file:"$dir/pulse.log" -F "$dir/default.pa" &
pulse=$!
export PULSE_SERVER="unix:$dir/run/native"
# The copy lives beside the prefix (Wine's own files are linked, so on its
# file system) and goes when the program has ended. A test on a desktop has
# a wineserver of its own already.
own_prefix=""
shared_prefix="${WINEPREFIX:-}"
if [ -n "$shared_prefix" ] && [ -f "$shared_prefix/system.reg" ] && [ -z "${CTEST_RESOURCE_GROUP_0_DESKTOP:-}" ]; then
  own_prefix=$(mktemp -d "${shared_prefix%/}-sound.XXXXXX") || own_prefix=""
fi
if [ -n "$own_prefix" ]; then
  if sh "$(dirname "$0")/../../../scripts/wine-prefix-copy.sh" "$shared_prefix" "$own_prefix"; then
    export WINEPREFIX="$own_prefix"
    # Started before the program, so that it serves it from the start; it
    # ends by itself a few seconds after the last program of the copy.
    wineserver -p5 >/dev/null 2>&1
  else
    rm -rf "$own_prefix"
    own_prefix=""
  fi
fi
ready=0
for _ in $(seq 50); do
  if HOME="$dir/home" pactl info >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.1
done
# An idle null sink renders in cycles of two seconds, so a first capture
# would wait that long. A low-latency recorder of our own keeps the cycle
# short for the whole run; it has heard the sink once the cycle has turned.
keeper=""
if [ "$ready" = 1 ]; then
  ready=0
  # Once it runs (it resets its main thread's priority as it starts).
  [ -n "$first" ] && chrt -r -p 4 "$pulse" >/dev/null 2>&1
  ( HOME="$dir/home" $first parec --raw --format=s16le --rate=16000 --channels=1 --latency-msec=10 2>/dev/null |
      { head -c 640 >/dev/null; : > "$dir/heard"; cat >/dev/null; } ) &
  keeper=$!
  for _ in $(seq 100); do
    if [ -e "$dir/heard" ]; then ready=1; break; fi
    sleep 0.05
  done
fi
status=1
if [ "$ready" = 1 ]; then
  "$@" &
  program=$!
  ("$threads_first" "$program" "$dir/raised" others </dev/null >/dev/null 2>&1 &)
  wait "$program"
  status=$?
  # The wineserver serves other programs after this one.
  for raised in $(sort -u "$dir/raised" 2>/dev/null); do chrt -o -p 0 "$raised" >/dev/null 2>&1; done
else
  echo "with-loopback: the PulseAudio server did not start" >&2
  cat "$dir/pulse.log" >&2
fi
if [ -n "$own_prefix" ]; then
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  rm -rf "$own_prefix"
fi
kill "$pulse" 2>/dev/null
wait "$pulse" 2>/dev/null
[ -n "$keeper" ] && wait "$keeper" 2>/dev/null
rm -rf "$dir"
exit $status
