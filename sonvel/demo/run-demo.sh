#!/usr/bin/env bash
# Runs the loopback demo under Wine beside a private PulseAudio loopback.
# Usage: sonvel/demo/run-demo.sh <far.wav> <captured.wav> [demo options]
# (after scripts/build.sh; uses the Wine prefix of the build that runs here:
# the 32-bit one, or the 64-bit one where 32-bit code cannot run).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/env.sh"
build="$(vesk_win_build "$(vesk_win_route)")"
exec "$root/sonvel/engine/tests/with-loopback.sh" "$build/wine-run.sh" "$build/bin/SonvelLoopDemo.exe" "$@"
