# Starts what Windows programs need here: an X display (the user's, or a
# private Xvfb) and one persistent wineserver for the build's prefix. Sourced;
# call wine_session_start [route], and wine_session_stop when done. The route
# ("x86" or "x64", default: what this machine can run, see env.sh) picks the
# build folder and the Wine loader; "$VESK_WINE" then runs a Windows program.
# Running the tests needs wine_desktops_start [count] as well (see there).
wine_session_start() {
  local route="${1:-$(vesk_win_route)}"
  VESK_WIN_ROUTE="$route"
  VESK_WIN_BUILD="$(vesk_win_build "$route")"
  if [ "$route" = x64 ]; then
    # The wrapper /usr/bin/wine would pick the 32-bit loader when it is installed.
    VESK_WINE="$VESK_WINE64_LOADER"
    export WINELOADER="$VESK_WINE64_LOADER"
  else
    VESK_WINE=wine
  fi
  export VESK_WIN_ROUTE VESK_WIN_BUILD VESK_WINE
  export WINEPREFIX="$VESK_WIN_BUILD/wineprefix" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  VESK_XVFB_PID=""
  if [ -z "${DISPLAY:-}" ] || [ "${VESK_FORCE_XVFB:-0}" = 1 ]; then
    # Sessions of several work trees may start at once: spread their displays.
    local n=$((90 + $$ % 400))
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    VESK_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
  mkdir -p "$VESK_WIN_BUILD"
  # A wineserver an ended session left on the prefix (one killed before it
  # could stop it) would keep the session's settings from being written out.
  wineserver -k >/dev/null 2>&1 || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix in $WINEPREFIX"
  fi
  "$VESK_WINE" wineboot --init >/dev/null 2>&1 || true
  # The title bars' minimise, maximise and close glyphs are drawn with Marlett,
  # one of Wine's own fonts (package fonts-wine). This Wine does not take the
  # fonts of its data folder (GDI lists no Marlett with the package installed,
  # and the captions show "0 1 r"); every font of the prefix's Fonts folder it
  # does take, so Marlett alone is linked there (Wine's other fonts would
  # change the faces the dialogs are drawn with).
  local marlett=/usr/share/wine/fonts/marlett.ttf
  if [ -f "$marlett" ] && [ -d "$WINEPREFIX/drive_c/windows/Fonts" ]; then
    ln -sf "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf"
  fi
  # The prefix is written out when its wineserver ends, so that the desktops'
  # copies (wine_desktops_start) find it whole; then one persistent
  # wineserver serves the session.
  wineserver -w >/dev/null 2>&1 || true
  # It goes to the background once it takes clients.
  wineserver -p >/dev/null 2>&1 && VESK_WINESERVER_STARTED=1
  wine_prefix_settings
}

# Without a window manager, unmanaged X windows hide and close at once
# instead of waiting about two seconds each for one that never answers. This
# also starts the prefix's Wine services, away from the output of the first
# test (which ctest would otherwise wait on until they end).
# A program that crashes starts Wine's debugger, which on a display shows a
# crash dialog and waits for a click that never comes: the test hung until
# ctest's time-out, its output ending at the crash. Without the dialog the
# debugger writes the crash and its backtrace into the test's output and ends
# the program (support_crash_report shows it).
wine_prefix_settings() {
  "$VESK_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  "$VESK_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
  wine_desktop_keep
}

# Wine closes a desktop a second after the last program using it has ended;
# the next program that needs one starts the desktop's process again, which
# keeps that program's output open, so ctest counted the test that started it
# as running until the desktop was idle again (a 1-s registration took
# 30-75 s beside other tests). The tests' desktop keeper (built with the
# tests) holds the prefix's desktop for the whole session, its output away
# from every test's; the session's wineserver ends it.
wine_desktop_keep() {
  local keeper="$VESK_WIN_BUILD/tests/desktop_keeper.exe" ready
  [ -f "$keeper" ] || return 0
  ready="$(mktemp -u "$WINEPREFIX/desktop-kept.XXXXXX")"
  "$VESK_WINE" "$keeper" "Z:$ready" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 300); do [ -e "$ready" ] && break; sleep 0.1; done
  rm -f "$ready"
}

# Desktops for the tests that drive windows, so that several of them run side
# by side: each desktop has its own Xvfb display, its own copy of the prefix
# with its own wineserver (focus, the foreground window and named objects
# belong to a wineserver), and its own copies of the program folder (bin/)
# and the test programs' folder (tests/), which the programs write into.
# ctest hands the desktops out: tests with RESOURCE_GROUPS "desktop:1" (see
# vesk_desktop_test in cmake/VeskHelpers.cmake) get one each, through the
# resource file desktops.json that the Windows build names; the build's
# wine-run.sh then runs them there. Such a test counts as two of ctest's
# jobs (the program, Wine and X are busy beside it); a quarter of $VESK_JOBS
# desktops are started, so that on a loaded machine such tests hold at most
# half of the jobs, and at least two: those tests mostly wait
# (glimra_road_test used 13 s of processor time in 74 s; with two desktops
# on two cores all the Windows tests used 259 s of it in 347 s), and one
# desktop left them one after another. $VESK_DESKTOPS sets the count; the count
# started is left in VESK_DESKTOP_COUNT (see wine_test_jobs).
wine_desktops_start() {  # [count]
  local quarter=$(( ${VESK_JOBS:-2} / 4 ))
  local count="${1:-${VESK_DESKTOPS:-$(( quarter > 2 ? quarter : 2 ))}}" base="$VESK_WIN_BUILD/desktops" i
  [ "$count" -ge 1 ] 2>/dev/null || count=1
  wine_desktops_stop
  rm -rf "$base"
  mkdir -p "$base"
  local pids=() pid ok=1
  for i in $(seq "$count"); do
    wine_desktop_make "$base/$i" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || ok=0; done
  [ "$ok" = 1 ] || { echo "wine: a test desktop did not start" >&2; wine_desktops_stop; return 1; }
  { printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktop": ['
    for i in $(seq "$count"); do
      printf '%s{"id": "%d", "slots": 1}' "$([ "$i" = 1 ] || echo ', ')" "$i"
    done
    printf ']}]}\n'; } > "$VESK_WIN_BUILD/desktops.json"
  VESK_DESKTOP_COUNT="$count"
}

# ctest's job count for the Windows tests: $VESK_JOBS, but at least enough
# for every desktop's test at once (two jobs each), since below that the
# desktops would wait for jobs while the processor mostly idles.
wine_test_jobs() {
  local jobs="${VESK_JOBS:-2}" desktops="${VESK_DESKTOP_COUNT:-1}"
  echo $(( jobs > 2 * desktops ? jobs : 2 * desktops ))
}

wine_desktop_make() {  # folder
  local place="$1" build="$VESK_WIN_BUILD"
  mkdir -p "$place/wineprefix/drive_c/users"
  # Xvfb picks a free display itself and says which once it takes clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$place/display.n" >/dev/null 2>&1 &
  echo $! > "$place/xvfb.pid"
  local copy="$place/wineprefix"
  sh "$VESK_ROOT/scripts/wine-prefix-copy.sh" "$WINEPREFIX" "$copy"
  # The program folder is copied whole (the updater rewrites programs in it);
  # the test programs are linked, the files beside them copied.
  cp -a "$build/bin" "$place/bin"
  mkdir -p "$place/tests"
  (cd "$build/tests" && find . -name CMakeFiles -prune -o -type f \( -name '*.exe' -o -name '*.dll' \) -print0 |
     xargs -0r cp -l --parents -t "$place/tests")
  tar -C "$build/tests" --exclude=CMakeFiles --exclude='*.exe' --exclude='*.dll' -cf - . | tar -C "$place/tests" -xf -
  local n=""
  for _ in $(seq 100); do
    n="$(head -n1 "$place/display.n" 2>/dev/null)"
    [ -n "$n" ] && break
    sleep 0.1
  done
  [ -n "$n" ] || { echo "wine: no display for $place" >&2; return 1; }
  echo ":$n" > "$place/display"
  WINEPREFIX="$copy" wineserver -p >/dev/null 2>&1 || { echo "wine: no wineserver for $place" >&2; return 1; }
  DISPLAY=":$n" WINEPREFIX="$copy" wine_prefix_settings
}

wine_desktops_stop() {
  local build="${VESK_WIN_BUILD:-}" place pid
  if [ -z "$build" ] || [ ! -d "$build/desktops" ]; then return 0; fi
  rm -f "$build/desktops.json"
  for place in "$build"/desktops/*/; do
    if [ -f "$place/display" ]; then WINEPREFIX="$place/wineprefix" wineserver -k >/dev/null 2>&1 || true; fi
    pid="$(cat "$place/xvfb.pid" 2>/dev/null || true)"
    if [ -n "$pid" ] && grep -q Xvfb "/proc/$pid/cmdline" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
    fi
    rm -f "$place/xvfb.pid" "$place/display"
  done
  return 0
}

wine_session_stop() {
  wine_desktops_stop
  [ "${VESK_WINESERVER_STARTED:-0}" = 1 ] && { wineserver -k >/dev/null 2>&1 || true; VESK_WINESERVER_STARTED=0; }
  [ -n "${VESK_XVFB_PID:-}" ] && { kill "$VESK_XVFB_PID" 2>/dev/null || true; wait "$VESK_XVFB_PID" 2>/dev/null || true; }
  return 0
}
