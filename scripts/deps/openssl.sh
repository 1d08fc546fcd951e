#!/usr/bin/env bash
# Builds static libssl and libcrypto for MinGW from Debian's openssl source
# package, cached by version, options and architecture: the TLS of the
# service program where it runs on Windows (the client uses the system's
# SChannel). The host build uses Debian's libssl-dev instead.
# Usage: openssl.sh [i686|x86_64]  (default i686)
set -euo pipefail
source "$(dirname "$0")/../env.sh"

arch="${1:-i686}"
case "$arch" in
  i686)   target=mingw;   link=openssl-mingw ;;
  x86_64) target=mingw64; link=openssl-mingw64 ;;
  *) echo "openssl.sh: unknown architecture $arch" >&2; exit 2 ;;
esac
# Libraries only: no shared objects, engines, loadable modules or compression.
OPTS=("$target" no-shared no-tests no-engine no-dso no-module no-comp no-legacy no-ui-console
      --cross-compile-prefix=$arch-w64-mingw32- -O2)

version="$(apt-cache showsrc openssl 2>/dev/null | awk '/^Version:/ && !v {v=$2} END {print v}')"
[ -n "$version" ] || { echo "openssl: no source package found (deb-src missing?)" >&2; exit 1; }
key="$(printf '%s ' "$version" "${OPTS[@]}" | sha1sum | cut -c1-12)"
prefix="$VESK_CACHE/openssl-mingw-$key"
if [ -f "$prefix/.done" ]; then
  ln -sfn "$prefix" "$VESK_CACHE/$link"
  exit 0
fi

work="$(mktemp -d "$VESK_CACHE/openssl-src.XXXXXX")"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
( cd "$work" && apt-get source --download-only -qq "openssl=$version" >/dev/null 2>&1 )
tar -C "$work" -xf "$(ls "$work"/openssl_*.orig.tar.* | grep -v "\.asc$" | head -1)"
src="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'openssl-*' | head -1)"
( cd "$src" && ./Configure --prefix="$prefix" --libdir=lib "${OPTS[@]}" >"$work/configure.log" 2>&1 \
    || { tail -30 "$work/configure.log"; exit 1; }
  make -j"$VESK_JOBS" build_libs >"$work/make.log" 2>&1 || { tail -40 "$work/make.log"; exit 1; }
  make install_dev >/dev/null )
echo "$version" > "$prefix/.done"
ln -sfn "$prefix" "$VESK_CACHE/$link"
echo "openssl $version built for $arch MinGW into $prefix"
