#!/usr/bin/env bash
# Builds SQLite as a static library for MinGW from Debian's sqlite3 source
# package (the amalgamation is made with tclsh), cached by version, options and
# architecture. The host build uses Debian's libsqlite3-dev instead.
# Usage: sqlite.sh [i686|x86_64]  (default i686)
set -euo pipefail
source "$(dirname "$0")/../env.sh"

arch="${1:-i686}"
case "$arch" in
  i686)   link=sqlite-mingw ;;
  x86_64) link=sqlite-mingw64 ;;
  *) echo "sqlite.sh: unknown architecture $arch" >&2; exit 2 ;;
esac
# Thread-safe, no loadable extensions, no double-quoted string literals.
CFLAGS=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0
        -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=1)
cc="$arch-w64-mingw32-gcc-posix"

version="$(apt-cache showsrc sqlite3 2>/dev/null | awk '/^Version:/ && !v {v=$2} END {print v}')"
[ -n "$version" ] || { echo "sqlite: no source package found (deb-src missing?)" >&2; exit 1; }
key="$(printf '%s ' "$version" "$cc" "${CFLAGS[@]}" | sha1sum | cut -c1-12)"
prefix="$VESK_CACHE/sqlite-mingw-$key"
if [ -f "$prefix/.done" ]; then
  ln -sfn "$prefix" "$VESK_CACHE/$link"
  exit 0
fi

# The amalgamation is the same for both architectures: made once per version.
amalgamation="$VESK_CACHE/sqlite-amalgamation-$(printf '%s' "$version" | sha1sum | cut -c1-12)"
if [ ! -f "$amalgamation/.done" ]; then
  work="$(mktemp -d "$VESK_CACHE/sqlite-src.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  chmod 755 "$work"
  ( cd "$work" && apt-get source --download-only -qq sqlite3 >/dev/null 2>&1 )
  tar -C "$work" -xf "$(ls "$work"/sqlite3_*.orig.tar.* | grep -v -e "\.asc$" -e "-www" | head -1)"
  src="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'sqlite*' | head -1)"
  ( cd "$src" && ./configure >"$work/configure.log" 2>&1 && make sqlite3.c >"$work/make.log" 2>&1 ) \
    || { tail -30 "$work"/*.log; exit 1; }
  # Both architectures may get here at once: the first rename wins.
  staged="$(mktemp -d "$VESK_CACHE/sqlite-amalgamation.XXXXXX")"
  cp "$src/sqlite3.c" "$src/sqlite3.h" "$staged/"
  echo "$version" > "$staged/.done"
  chmod 755 "$staged"
  mv -T "$staged" "$amalgamation" 2>/dev/null || rm -rf "$staged"
fi

mkdir -p "$prefix/include" "$prefix/lib"
cp "$amalgamation/sqlite3.h" "$prefix/include/"
"$cc" "${CFLAGS[@]}" -c "$amalgamation/sqlite3.c" -o "$prefix/lib/sqlite3.o"
"$arch-w64-mingw32-ar" rcs "$prefix/lib/libsqlite3.a" "$prefix/lib/sqlite3.o"
rm -f "$prefix/lib/sqlite3.o"
echo "$version" > "$prefix/.done"
ln -sfn "$prefix" "$VESK_CACHE/$link"
echo "sqlite $version built for $arch MinGW into $prefix"
