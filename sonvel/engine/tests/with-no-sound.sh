#!/bin/sh
# Runs a command where Wine finds no sound device at all: no PulseAudio
# server answers, and ALSA's default device is a card that does not exist.
set -u
dir=$(mktemp -d /tmp/sonvel-nosound.XXXXXX) || exit 1
cat > "$dir/.asoundrc" <<ALSA
pcm.!default { type hw card 97 }
ctl.!default { type hw card 97 }
ALSA
HOME="$dir" PULSE_SERVER="unix:$dir/no-server" "$@"
status=$?
rm -rf "$dir"
exit $status
