#!/usr/bin/env bash
# Builds the 32-bit Windows deliverables (build/), the host build of the
# portable cores with sanitizers (build-host/), and, where Windows programs run
# from it (see env.sh), the 64-bit test build of the same sources (build-x64/).
# The 32-bit build always compiles, so its layout checks and export tables are
# checked on every machine; its test programs are built only where they run.
#
# scripts/build.sh --program builds only what scripts/run.sh starts: the
# program folder and the shared demo's driver, in the Windows build this
# machine runs programs from (no tests, no host build).
set -euo pipefail
source "$(dirname "$0")/env.sh"
program_only=0
[ "${1:-}" = --program ] && program_only=1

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

# Runs a build command; a compiler warning fails it. The warning flags are
# not turned into -Werror, which would change every compile command and so
# miss the compiler cache; ccache replays a cached compile's warnings, so a
# clean clone sees each one. VESK_ALLOW_WARNINGS=1 lets a build go on.
checked_build() {  # command...
  local log rc=0
  log="$(mktemp)"
  "$@" 2>&1 | tee "$log" || rc=$?
  if grep -q 'warning: ' "$log"; then
    echo "build: the compiler warned (warnings fail the build):" >&2
    grep -B2 'warning: ' "$log" | grep -v '^\[[0-9]*/[0-9]*\] ' >&2 || true
    [ "${VESK_ALLOW_WARNINGS:-0}" = 1 ] || rc=1
  fi
  rm -f "$log"
  return $rc
}

# Every object file of a build, linking nothing (Ninja names each object a
# target of its own).
compile_objects() {  # build folder
  local objects
  mapfile -t objects < <(ninja -C "$1" -t targets all | sed -n 's/^\(.*\.obj\): .*/\1/p')
  [ "${#objects[@]}" -eq 0 ] || ninja -C "$1" -j "$VESK_JOBS" "${objects[@]}"
}

# Configures a build folder when it has none yet, or when a -DNAME=VALUE
# argument is not what its cache holds.
configure() {  # folder, extra cmake arguments...
  local dir="$1"; shift
  local needed=0 arg
  [ -f "$dir/build.ninja" ] || needed=1
  for arg in "$@"; do
    case "$arg" in
      -DCMAKE_TOOLCHAIN_FILE=*|-DCMAKE_*COMPILER=*) ;;
      -D*=*) local name="${arg#-D}"
             name="${name%%=*}"
             grep -qxF -- "$name:BOOL=${arg#*=}" "$dir/CMakeCache.txt" 2>/dev/null ||
               grep -qxF -- "$name:STRING=${arg#*=}" "$dir/CMakeCache.txt" 2>/dev/null || needed=1 ;;
    esac
  done
  [ "$needed" = 0 ] || cmake -S "$VESK_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}

# The 64-bit build: optimised like the deliverables, without debug
# information (a third less compile time for a build that exists to run the
# tests).
configure_x64() {
  configure "$VESK_BUILD_X64" -DCMAKE_TOOLCHAIN_FILE="$VESK_ROOT/cmake/mingw-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
}

route="$(vesk_win_route)"
if [ "$program_only" = 1 ]; then
  if [ "$route" = x64 ]; then
    configure_x64
  else
    configure "$VESK_BUILD" -DCMAKE_TOOLCHAIN_FILE="$VESK_ROOT/cmake/mingw-i686.cmake" -DVESK_TESTS_COMPILE_ONLY=OFF
  fi
  checked_build cmake --build "$(vesk_win_build "$route")" -j "$VESK_JOBS" --target vesk_program SharedDemo
  exit
fi
if [ "$route" = x64 ]; then
  configure "$VESK_BUILD" -DCMAKE_TOOLCHAIN_FILE="$VESK_ROOT/cmake/mingw-i686.cmake" -DVESK_TESTS_COMPILE_ONLY=ON
  # The 32-bit test programs cannot run here: their sources are compiled (a
  # 32-bit compile break in a test shows on every machine) but not linked.
  vesk_phase "build 32-bit deliverables" checked_build cmake --build "$VESK_BUILD" -j "$VESK_JOBS" --target vesk_program
  vesk_phase "compile 32-bit tests" checked_build compile_objects "$VESK_BUILD"
  configure_x64
  vesk_phase "build 64-bit" checked_build cmake --build "$VESK_BUILD_X64" -j "$VESK_JOBS"
else
  configure "$VESK_BUILD" -DCMAKE_TOOLCHAIN_FILE="$VESK_ROOT/cmake/mingw-i686.cmake" -DVESK_TESTS_COMPILE_ONLY=OFF
  vesk_phase "build 32-bit" checked_build cmake --build "$VESK_BUILD" -j "$VESK_JOBS"
fi
configure "$VESK_HOST_BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
vesk_phase "build host" checked_build cmake --build "$VESK_HOST_BUILD" -j "$VESK_JOBS"
