#!/usr/bin/env bash
# Builds static libswscale, libpostproc and libavcodec (MPEG-4 Part 2 only)
# for MinGW from Debian's ffmpeg source package, cached by version and options.
# Usage: ffmpeg.sh [i686|x86_64]  (default i686: the deliverables; x86_64 for
# the 64-bit test build).
set -euo pipefail
source "$(dirname "$0")/../env.sh"

arch="${1:-i686}"
case "$arch" in
  i686)   ffarch=x86;    link=ffmpeg-mingw ;;
  x86_64) ffarch=x86_64; link=ffmpeg-mingw64 ;;
  *) echo "ffmpeg.sh: unknown architecture $arch" >&2; exit 2 ;;
esac
OPTS=(--target-os=mingw32 --arch=$ffarch --cross-prefix=$arch-w64-mingw32- --enable-cross-compile
      --enable-gpl --disable-programs --disable-doc --disable-everything --disable-network
      --disable-autodetect --disable-debug --enable-static --disable-shared --disable-avformat
      --disable-avdevice --disable-avfilter --disable-swresample
      --enable-swscale --enable-postproc --enable-avcodec
      --enable-encoder=mpeg4 --enable-decoder=mpeg4
      --extra-cflags=-O2 --cc=$arch-w64-mingw32-gcc-posix)

version="$(apt-cache showsrc ffmpeg 2>/dev/null | awk '/^Version:/ && !v {v=$2} END {print v}')"
[ -n "$version" ] || { echo "ffmpeg: no source package found (deb-src missing?)" >&2; exit 1; }
key="$(printf '%s ' "$version" "${OPTS[@]}" | sha1sum | cut -c1-12)"
prefix="$VESK_CACHE/ffmpeg-mingw-$key"
if [ -f "$prefix/.done" ]; then
  ln -sfn "$prefix" "$VESK_CACHE/$link"
  exit 0
fi

work="$(mktemp -d "$VESK_CACHE/ffmpeg-src.XXXXXX")"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
( cd "$work" && apt-get source --download-only -qq ffmpeg >/dev/null 2>&1 )
tar -C "$work" -xf "$(ls "$work"/ffmpeg_*.orig.tar.* | grep -v "\.asc$" | head -1)"
src="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'ffmpeg-*' | head -1)"
( cd "$src" && ./configure --prefix="$prefix" "${OPTS[@]}" >"$work/configure.log" 2>&1 \
    || { tail -30 "$work/configure.log"; exit 1; }
  make -j"$VESK_JOBS" >"$work/make.log" 2>&1 || { tail -40 "$work/make.log"; exit 1; }
  make install >/dev/null )
echo "$version" > "$prefix/.done"
ln -sfn "$prefix" "$VESK_CACHE/$link"
echo "ffmpeg $version built for $arch MinGW into $prefix"
