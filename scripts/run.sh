#!/usr/bin/env bash
# Sets up (when needed), builds, and starts the client under Wine on the
# user's display, or on a private Xvfb display when there is none.
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$VESK_ROOT/scripts/wine-session.sh"

bash "$VESK_ROOT/scripts/setup.sh"
bash "$VESK_ROOT/scripts/build.sh"
trap wine_session_stop EXIT
wine_session_start
echo "Vesk: starting on display $DISPLAY"
cd "$VESK_BUILD/bin"
wine Vesk.exe "$@"
