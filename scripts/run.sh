#!/usr/bin/env bash
# Sets up (when needed), builds the program (scripts/build.sh --program), and
# starts the client under Wine on the user's display, or on a private Xvfb
# display when there is none. Where this machine cannot run 32-bit code, the
# client started is the 64-bit build of the same sources (see env.sh).
#
# scripts/run.sh --shared starts the service program (CorvanService.exe,
# port $VESK_SHARED_PORT, default 4001, its data kept in shared-service/ of
# the build folder) and two clients logged in through it as 10001 and 10005.
# The two clients run from a program folder of their own (shared-demo/ of the
# build folder), so the service's address they save never reaches the plain
# demo's login settings.
set -euo pipefail
shared=0
if [ "${1:-}" = --shared ]; then
  shared=1
  shift
fi
source "$(dirname "$0")/env.sh"
source "$VESK_ROOT/scripts/wine-session.sh"
source "$VESK_ROOT/scripts/demo-folder.sh"

# Whether Wine finds a sound device here: a sound card, a sound server
# (PulseAudio's or PipeWire's) or an ALSA configuration of the user's own.
vesk_sound_device() {
  grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null && return 0
  [ -n "${PULSE_SERVER:-}" ] && return 0
  [ -S "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/pulse/native" ] && return 0
  [ -f "$HOME/.asoundrc" ] || [ -f /etc/asound.conf ]
}

# Registers the tests' camera in the demo's prefix and says so, or says why not.
register_test_camera() {  # DLL
  if [ ! -f "$1" ] && ! cmake --build "$VESK_WIN_BUILD" --target TestCamera >/dev/null; then
    echo "Vesk: the test camera could not be built ($1)" >&2
    return 0
  fi
  # The camera needs the MinGW runtime DLLs of the program folder, which
  # regsvr32 (in Wine's system folder) finds only on the path.
  if WINEPATH="$VESK_WIN_BUILD/bin" "$VESK_WINE" regsvr32 /s "Z:$1" >/dev/null 2>&1; then
    echo "Vesk: test camera registered (\"Vesk Test Camera\", moving colour bars for video calls)"
  else
    echo "Vesk: the test camera could not be registered (regsvr32 Z:$1 failed)" >&2
  fi
  return 0
}

# Each step of the start is timed; the times are printed before the program
# starts (its own start to the login dialog follows them).
run_started="${EPOCHREALTIME/./}"
wine_session_step "set-up" bash "$VESK_ROOT/scripts/setup.sh"
wine_session_step "build" bash "$VESK_ROOT/scripts/build.sh" --program
trap wine_session_stop EXIT
# The demo's Wine prefix is its own: a test run or a benchmark beside it
# ends nothing of it (see wine-session.sh).
wine_session_start "" demo
if [ "$VESK_WIN_ROUTE" = x64 ]; then
  echo "Vesk: this machine cannot run 32-bit code (or VESK_WIN_TESTS=x64): starting the 64-bit build from $VESK_WIN_BUILD/bin"
fi
# Without a sound card or a sound server, Wine's sound drivers only find
# nothing, and ALSA said so in some 16 lines at every start: the drivers are
# left out, and the demo says it once.
if ! vesk_sound_device; then
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winealsa.drv,winepulse.drv="
  echo "Vesk: no sound device here (no sound card or sound server): calls carry no sound"
fi
# VESK_TEST_CAMERA=1: the tests' camera (moving colour bars) is registered in
# this Wine prefix, so a video call shows a picture without a real camera.
if [ "${VESK_TEST_CAMERA:-0}" = 1 ]; then
  camera="$VESK_WIN_BUILD/tests/TestCamera.dll"
  wine_session_step "test camera" register_test_camera "$camera"
fi
echo "Vesk: start-up times (to the program's start):"
VESK_SESSION_STEPS+="total"$'\t'"$(( ${EPOCHREALTIME/./} - run_started ))"$'\n'
wine_session_times "  "
echo "Vesk: starting on display $DISPLAY"
cd "$VESK_WIN_BUILD/bin"
if [ "$shared" = 1 ]; then
  port="${VESK_SHARED_PORT:-4001}"
  mkdir -p "$VESK_WIN_BUILD/shared-service"
  pin_file="$VESK_WIN_BUILD/shared-service/CorvanService.pin"
  rm -f "$pin_file"
  "$VESK_WINE" CorvanService.exe --port "$port" --data '..\shared-service' &
  service_pid=$!
  trap 'kill "$service_pid" 2>/dev/null || true; wine_session_stop' EXIT
  demo="$VESK_WIN_BUILD/shared-demo"
  demo_program_folder "$VESK_WIN_BUILD/bin" "$demo"
  # The demo's clients trust the demo service's key (it writes its pin at its start).
  for _ in $(seq 300); do [ -s "$pin_file" ] && break; sleep 0.1; done
  [ -s "$pin_file" ] || { echo "Vesk: the service did not start" >&2; exit 1; }
  printf '; The key of the demo service (scripts/run.sh --shared)\r\n[127.0.0.1:%s]\r\nkey=%s\r\n' \
    "$port" "$(tr -d '\r\n' < "$pin_file")" > "$demo/ServiceKeys.ini"
  echo "Vesk: service on 127.0.0.1:$port (data in $VESK_WIN_BUILD/shared-service); clients log in with 服务器配置 set to it"
  echo "Vesk: the clients run from $demo (their own login settings and accounts' data)"
  "$VESK_WINE" "$VESK_WIN_BUILD/tools/SharedDemo.exe" --port "$port" --folder "Z:${demo//\//\\}"
else
  "$VESK_WINE" Vesk.exe "$@"
fi
