#!/bin/sh
# Runs the loopback demo under Wine beside a private PulseAudio loopback.
# Usage: sonvel/demo/run-demo.sh <far.wav> <captured.wav> [demo options]
# (after scripts/build.sh; uses the build's Wine prefix).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${VESK_BUILD:-$root/build}"
exec "$root/sonvel/engine/tests/with-loopback.sh" "$build/wine-run.sh" "$build/bin/SonvelLoopDemo.exe" "$@"
