#!/usr/bin/env bash
# Builds the 32-bit Windows deliverables (build/), the host build of the
# portable cores with sanitizers (build-host/), and, where Windows programs run
# from it (see env.sh), the 64-bit test build of the same sources (build-x64/).
# The 32-bit build always compiles, so its layout checks and export tables are
# checked on every machine; its test programs are built only where they run.
set -euo pipefail
source "$(dirname "$0")/env.sh"

# A compiler cache (set-up installs it) shares objects between builds and
# work trees of the same sources. It lives beside the third-party libraries,
# so a fresh clone on this machine (CI's) builds mostly from it.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$VESK_ROOT"
  export CCACHE_DIR="${CCACHE_DIR:-$VESK_CACHE/ccache}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  # Objects differ only in the clone's path inside debug information.
  export CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure() {  # folder, extra cmake arguments...
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$VESK_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  fi
}

route="$(vesk_win_route)"
configure "$VESK_BUILD" -DCMAKE_TOOLCHAIN_FILE="$VESK_ROOT/cmake/mingw-i686.cmake"
if [ "$route" = x64 ]; then
  cmake --build "$VESK_BUILD" -j "$VESK_JOBS" --target vesk_program
  # Optimised like the deliverables, without debug information: a third less
  # compile time for a build that exists to run the tests.
  configure "$VESK_BUILD_X64" -DCMAKE_TOOLCHAIN_FILE="$VESK_ROOT/cmake/mingw-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
  cmake --build "$VESK_BUILD_X64" -j "$VESK_JOBS"
else
  cmake --build "$VESK_BUILD" -j "$VESK_JOBS"
fi
configure "$VESK_HOST_BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$VESK_HOST_BUILD" -j "$VESK_JOBS"
