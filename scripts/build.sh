#!/usr/bin/env bash
# Builds the Windows deliverables (build/) and the host build of the portable
# cores with sanitizers (build-host/).
set -euo pipefail
source "$(dirname "$0")/env.sh"

configure() {  # folder, extra cmake arguments...
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$VESK_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  fi
}

configure "$VESK_BUILD" -DCMAKE_TOOLCHAIN_FILE="$VESK_ROOT/cmake/mingw-i686.cmake"
configure "$VESK_HOST_BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$VESK_BUILD" -j "$VESK_JOBS"
cmake --build "$VESK_HOST_BUILD" -j "$VESK_JOBS"
