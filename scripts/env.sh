# Shared settings of the scripts; sourced, not run.
VESK_ROOT="${VESK_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
VESK_CACHE="${VESK_CACHE:-/var/cache/vesk-deps}"
VESK_BUILD="${VESK_BUILD:-$VESK_ROOT/build}"
VESK_BUILD_X64="${VESK_BUILD_X64:-$VESK_ROOT/build-x64}"
VESK_HOST_BUILD="${VESK_HOST_BUILD:-$VESK_ROOT/build-host}"
VESK_JOBS="${VESK_JOBS:-$(nproc)}"
export VESK_ROOT VESK_CACHE VESK_BUILD VESK_BUILD_X64 VESK_HOST_BUILD VESK_JOBS

# Debian's Wine loaders: the 32-bit one (package wine32:i386) and the 64-bit
# one (the scripts' own tests put stand-ins in their place).
VESK_WINE32_LOADER="${VESK_WINE32_LOADER:-/usr/lib/wine/wine}"
VESK_WINE64_LOADER="${VESK_WINE64_LOADER:-/usr/lib/wine/wine64}"

# How Windows programs run on this machine: "x86" — the 32-bit build under
# Debian's 32-bit Wine — or "x64" — a 64-bit build of the same sources under
# wine64, where the CPU refuses 32-bit code (some virtual machines do, and
# the 32-bit loader then fails with "Exec format error"). VESK_WIN_TESTS=x64
# (or x86) forces a route.
vesk_win_route() {
  case "${VESK_WIN_TESTS:-}" in
    x86|x64) echo "$VESK_WIN_TESTS"; return 0 ;;
    "") ;;
    *) echo "VESK_WIN_TESTS must be x86 or x64, not '$VESK_WIN_TESTS'" >&2; return 1 ;;
  esac
  if "$VESK_WINE32_LOADER" --version >/dev/null 2>&1; then echo x86; else echo x64; fi
}

# The build folder whose programs run under Wine on a route.
vesk_win_build() {  # route
  if [ "$1" = x64 ]; then echo "$VESK_BUILD_X64"; else echo "$VESK_BUILD"; fi
}

# Runs a phase of set-up, build or test and writes how long it took into
# $VESK_PHASE_LOG (when set), so scripts/test.sh can print every phase's time.
vesk_phase() {  # name, command...
  local name="$1"; shift
  local start=$SECONDS rc=0
  "$@" || rc=$?
  [ -n "${VESK_PHASE_LOG:-}" ] && printf '%s\t%d\t%s\n' "$name" "$((SECONDS - start))" "$rc" >> "$VESK_PHASE_LOG"
  return $rc
}
