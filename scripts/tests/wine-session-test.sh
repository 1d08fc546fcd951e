#!/usr/bin/env bash
# Checks the scripts' Wine sessions with stand-ins for wineserver and the Wine
# loaders (no Windows program runs):
# - each kind of session has a prefix of its own: a test run or a benchmark
#   started beside the demo ends nothing of the demo's;
# - a second session of a kind that runs is refused with a message and ends
#   nothing; a session whose shell has gone leaves the prefix to the next;
# - scripts/test.sh chooses the Wine route after set-up: a set-up that
#   installs the 32-bit Wine gives the 32-bit route;
# - scripts/run.sh prints its start-up times and then starts the program;
#   it registers the test camera where regsvr32 finds the camera's runtime;
# - a shell that started before set-up made the zh_CN.UTF-8 locale starts a
#   session without a locale warning, and its programs get the locale (where
#   a mount namespace can be made, to hide the locale at the shell's start).
set -euo pipefail
scripts="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
holders=()
cleanup() {
  local pid
  for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# The stand-ins write each call, with its prefix, into the log.
mkdir -p "$work/bin"
cat > "$work/bin/wineserver" <<'SH'
#!/bin/sh
echo "wineserver $* @${WINEPREFIX:-}" >> "$VESK_STUB_LOG"
SH
cat > "$work/bin/loader" <<'SH'
#!/bin/sh
echo "loader $* @${WINEPREFIX:-} path=${WINEPATH:-}" >> "$VESK_STUB_LOG"
if [ "$1" = wineboot ]; then
  mkdir -p "$WINEPREFIX"
  : > "$WINEPREFIX/system.reg"
  stat -c %Y /usr/share/wine/wine.inf > "$WINEPREFIX/.update-timestamp" 2>/dev/null || : > "$WINEPREFIX/.update-timestamp"
fi
SH
chmod +x "$work/bin/wineserver" "$work/bin/loader"
export VESK_STUB_LOG="$work/calls.log" PATH="$work/bin:$PATH" DISPLAY=:stub
export VESK_WINE64_LOADER="$work/bin/loader" VESK_WINE32_LOADER="$work/bin/no-32-bit-wine"
export VESK_BUILD="$work/build" VESK_BUILD_X64="$work/build"
unset VESK_WIN_TESTS VESK_FORCE_XVFB
: > "$VESK_STUB_LOG"

# A shell that holds a session of a kind until "$work/<name>.end" appears;
# "$work/<name>.up" then names its prefix.
hold() {  # kind, name
  bash -c 'source "$1/env.sh"; source "$1/wine-session.sh"
           trap wine_session_stop EXIT
           wine_session_start x64 "$2" >/dev/null || exit 1
           echo "$WINEPREFIX" > "$3.up"
           for _ in $(seq 3000); do [ -e "$3.end" ] && break; sleep 0.1; done' _ "$scripts" "$1" "$work/$2" &
  holders+=($!)
  for _ in $(seq 600); do [ -s "$work/$2.up" ] && return 0; sleep 0.1; done
  fail "the $1 session '$2' did not start"
  return 1
}

# Starts and stops a session of a kind in a shell of its own; its status.
session() {  # kind, name
  bash -c 'source "$1/env.sh"; source "$1/wine-session.sh"
           wine_session_start x64 "$2" >/dev/null || exit 1
           wine_session_stop' _ "$scripts" "$1" 2> "$work/$2.err"
}

# Lines of the log that touched a prefix.
calls_on() { grep -F -- "@$1" "$VESK_STUB_LOG" || true; }

# --- kinds side by side, and a second of a kind ------------------------------
if hold demo demo; then
  demo_prefix="$(cat "$work/demo.up")"
  : > "$VESK_STUB_LOG"
  session tests beside-tests || fail "a test session beside the demo did not start: $(cat "$work/beside-tests.err")"
  session bench beside-bench || fail "a benchmark session beside the demo did not start: $(cat "$work/beside-bench.err")"
  [ -z "$(calls_on "$demo_prefix")" ] || fail "sessions beside the demo touched its prefix: $(calls_on "$demo_prefix")"
  if session demo second-demo; then
    fail "a second demo session started beside the running one"
  fi
  grep -q "the demo (scripts/run.sh) runs in $demo_prefix" "$work/second-demo.err" ||
    fail "a second demo session was refused without saying why: $(cat "$work/second-demo.err")"
  [ -z "$(calls_on "$demo_prefix")" ] || fail "a refused session touched the demo's prefix: $(calls_on "$demo_prefix")"
  touch "$work/demo.end"
  wait "${holders[0]}" || true
  [ ! -e "$demo_prefix.session" ] || fail "the demo's session left its claim on the prefix when it stopped"
  # A session whose shell ended without stopping it leaves the prefix free.
  sleep 0.01 &
  gone=$!
  wait "$gone"
  echo "$gone 1 demo" > "$demo_prefix.session"
  session demo after-gone || fail "a session left by an ended shell kept the prefix: $(cat "$work/after-gone.err")"
fi

# --- scripts/test.sh chooses the route after set-up ---------------------------
root="$work/root"
mkdir -p "$root/scripts"
cp "$scripts/test.sh" "$scripts/env.sh" "$scripts/wine-session.sh" "$root/scripts/"
# Set-up installs the 32-bit Wine (a loader that works); the build ends the run.
cat > "$root/scripts/setup.sh" <<SH
printf '#!/bin/sh\nexit 0\n' > "$work/bin/32-bit-wine" && chmod +x "$work/bin/32-bit-wine"
SH
cat > "$root/scripts/build.sh" <<'SH'
source "$(dirname "$0")/env.sh"
echo "build: route $(vesk_win_route)"
exit 3
SH
out="$(env -u VESK_ROOT VESK_WINE32_LOADER="$work/bin/32-bit-wine" bash "$root/scripts/test.sh" 2>&1 || true)"
grep -q "== Windows tests: 32-bit build under Debian's 32-bit Wine ==" <<< "$out" ||
  fail "scripts/test.sh did not choose the 32-bit route that set-up made possible: $out"
grep -q "build: route x86" <<< "$out" || fail "the build of scripts/test.sh was not given the 32-bit route: $out"

# --- scripts/run.sh prints its start-up times, then starts the program -------
cp "$scripts/run.sh" "$scripts/demo-folder.sh" "$root/scripts/"
printf 'exit 0\n' > "$root/scripts/setup.sh"
printf 'exit 0\n' > "$root/scripts/build.sh"
mkdir -p "$work/build/bin" "$work/build/tests"
: > "$VESK_STUB_LOG"
out="$(env -u VESK_ROOT VESK_WINE32_LOADER="$work/bin/no-32-bit-wine" bash "$root/scripts/run.sh" 2>&1)" ||
  fail "scripts/run.sh ended with an error: $out"
grep -q "start-up times" <<< "$out" || fail "scripts/run.sh printed no start-up times: $out"
grep -q "^loader Vesk.exe " "$VESK_STUB_LOG" || fail "scripts/run.sh did not start Vesk.exe: $out"
# The test camera is registered with the program folder on the path, where
# the runtime DLLs it needs are.
touch "$work/build/tests/TestCamera.dll"
: > "$VESK_STUB_LOG"
out="$(env -u VESK_ROOT VESK_TEST_CAMERA=1 VESK_WINE32_LOADER="$work/bin/no-32-bit-wine" bash "$root/scripts/run.sh" 2>&1)" ||
  fail "scripts/run.sh with the test camera ended with an error: $out"
grep -q "^loader regsvr32 /s Z:$work/build/tests/TestCamera.dll @.* path=$work/build/bin$" "$VESK_STUB_LOG" ||
  fail "the test camera was not registered with the program folder on the path: $(cat "$VESK_STUB_LOG")"
grep -q "test camera registered" <<< "$out" || fail "scripts/run.sh did not say the test camera was registered: $out"

# --- the locale that set-up made while the shell ran --------------------------
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null && [ -f /usr/lib/locale/locale-archive ] &&
   locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  saved="$work/locale"
  mkdir -p "$saved"
  cp /usr/lib/locale/locale-archive "$saved/"
  # In a mount namespace of its own, the shell starts where no locale
  # archive exists (as on a fresh machine before set-up); then the archive
  # with zh_CN.UTF-8 appears, and the shell starts a session.
  unshare -m bash -c '
    set -e
    mount -t tmpfs none /usr/lib/locale
    env LANG=C.UTF-8 LC_ALL= bash -c "
      source \"$1/env.sh\"; source \"$1/wine-session.sh\"
      touch \"$2/started\"
      for _ in \$(seq 600); do [ -e \"$2/go\" ] && break; sleep 0.1; done
      wine_session_start x64 demo >/dev/null
      locale charmap > \"$2/charmap\"
      wine_session_stop" 2> "$2/session.err" &
    shell=$!
    for _ in $(seq 600); do [ -e "$2/started" ] && break; sleep 0.1; done
    cp "$2/locale-archive" /usr/lib/locale/
    touch "$2/go"
    wait $shell' _ "$scripts" "$saved" || fail "the session in a shell older than the locale did not start: $(cat "$saved/session.err")"
  if grep -q "setlocale" "$saved/session.err"; then
    fail "a shell that started before the locale was made warned: $(cat "$saved/session.err")"
  fi
  [ "$(cat "$saved/charmap" 2>/dev/null)" = UTF-8 ] || fail "the session's programs did not get the zh_CN.UTF-8 locale"
else
  echo "(the locale case needs root, a mount namespace and the zh_CN.UTF-8 locale: not run)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
