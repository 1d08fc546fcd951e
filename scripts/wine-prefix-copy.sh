#!/bin/sh
# wine-prefix-copy.sh PREFIX COPY: copies a Wine prefix for a wineserver of
# its own (a test desktop's, a sound test's; see wine-session.sh). Wine's own
# files are linked (nothing writes them), so COPY must lie on PREFIX's file
# system; the registry and the users' folders are copied, the temporary
# folder empty (other programs are writing into it).
set -eu
prefix="$1" copy="$2"
mkdir -p "$copy/drive_c/users"
cp -a "$prefix"/*.reg "$prefix/.update-timestamp" "$prefix/dosdevices" "$copy/"
for entry in "$prefix"/drive_c/*; do
  case "${entry##*/}" in
    users) ;;
    ProgramData) cp -a "$entry" "$copy/drive_c/" ;;
    *) cp -a --link "$entry" "$copy/drive_c/" ;;
  esac
done
for entry in "$prefix"/drive_c/users/*; do
  mkdir -p "$copy/drive_c/users/${entry##*/}"
  tar -C "$entry" --exclude=./Temp -cf - . | tar -C "$copy/drive_c/users/${entry##*/}" -xf -
done
mkdir -p "$copy/drive_c/users/$(id -un)/Temp"
