# Starts what Windows programs need here: an X display (the user's, or a
# private Xvfb) and one persistent wineserver for a Wine prefix of the build.
# Sourced; call wine_session_start [route] [kind], and wine_session_stop when
# done. The route ("x86" or "x64", default: what this machine can run, see
# env.sh) picks the build folder and the Wine loader; "$VESK_WINE" then runs a
# Windows program. Running the tests needs wine_desktops_start [count] as
# well (see there).
#
# The kind of session is "tests" (the default: scripts/test.sh, or ctest run
# by hand), "demo" (scripts/run.sh) or "bench" (the benchmarks). Each kind
# has a prefix of its own in the build folder (wineprefix, wineprefix-demo,
# wineprefix-bench), since a session's start ends whatever the prefix's
# wineserver still serves: a benchmark or a test run beside the demo ended
# the demo without a word. A second session of a kind that runs already
# would end the first: it is refused with a message, and ends nothing.
wine_session_start() {  # [route] [kind]
  local route="${1:-$(vesk_win_route)}" kind="${2:-tests}"
  case "$kind" in
    tests|demo|bench) ;;
    *) echo "wine: no session kind '$kind' (tests, demo or bench)" >&2; return 1 ;;
  esac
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
  local prefix="$VESK_WIN_BUILD/wineprefix"
  [ "$kind" = tests ] || prefix="$prefix-$kind"
  export WINEPREFIX="$prefix" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  wine_session_locale
  VESK_SESSION_STEPS="${VESK_SESSION_STEPS:-}"
  VESK_XVFB_PID=""
  mkdir -p "$VESK_WIN_BUILD"
  wine_session_claim "$kind" || return 1
  VESK_SESSION_KIND="$kind"
  if [ -z "${DISPLAY:-}" ] || [ "${VESK_FORCE_XVFB:-0}" = 1 ]; then
    wine_session_step "X display" wine_session_xvfb
  fi
  # A wineserver an ended session left on the prefix (one killed before it
  # could stop it) would keep the session's settings from being written out.
  # No session of this kind runs (see wine_session_claim), so none is ended.
  wine_session_step "old wineserver ended" wine_session_end_server
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating the prefix in $WINEPREFIX"
  fi
  wine_session_step "prefix brought up to date" wine_session_boot || return 1
  wine_session_step "wineserver started" wine_session_server
  wine_prefix_settings
}

# The programs get the Chinese locale (code page 936). The shell itself needs
# none, and a shell that started before set-up made the locale cannot take
# it (glibc reads its locale archive once per process) and warned
# "setlocale: LC_ALL: cannot change locale": its own try is quiet, and a new
# process checks that the programs will find the locale.
wine_session_locale() {
  { export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8; } 2>/dev/null
  if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
    echo "wine: the locale zh_CN.UTF-8 is missing (scripts/setup.sh makes it): Chinese text will not show" >&2
  fi
  return 0
}

# Runs a step of the session's start (or of what comes before it) and keeps
# its time for wine_session_times.
wine_session_step() {  # name, command...
  local name="$1" start="${EPOCHREALTIME/./}" rc=0
  shift
  "$@" || rc=$?
  VESK_SESSION_STEPS+="$name"$'\t'"$(( ${EPOCHREALTIME/./} - start ))"$'\n'
  return $rc
}

# Prints the time of each step of the session's start, in seconds.
wine_session_times() {  # [line prefix]
  local name us
  while IFS=$'\t' read -r name us; do
    [ -n "$name" ] || continue
    printf '%s%-28s %5d.%01d s\n' "${1:-}" "$name" "$((us / 1000000))" "$((us / 100000 % 10))"
  done <<< "${VESK_SESSION_STEPS:-}"
}

# The start time of a process (in clock ticks since boot), or nothing when
# it does not run: with its number, it names the process even after the
# number was given to another.
wine_process_start() {  # pid
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 0
  stat="${stat##*) }"
  set -- $stat
  echo "${20}"
}

# Makes this shell the prefix's one session: the file "<prefix>.session"
# names its process and kind while it runs. A session whose process has
# ended (killed before it could stop) leaves the prefix to the next one.
wine_session_claim() {  # kind
  local claim="$WINEPREFIX.session" what pid start kind _
  for _ in 1 2 3; do
    if (set -C; echo "$$ $(wine_process_start $$) $1" > "$claim") 2>/dev/null; then
      VESK_SESSION_CLAIM="$claim"
      return 0
    fi
    pid="" start="" kind=""
    read -r pid start kind < "$claim" 2>/dev/null || true
    if [ "$pid" = "$$" ]; then  # this shell's own session, started again
      VESK_SESSION_CLAIM="$claim"
      return 0
    fi
    if [ -n "$pid" ] && [ -n "$start" ] && [ "$(wine_process_start "$pid")" = "$start" ]; then
      case "$kind" in
        demo) what="the demo (scripts/run.sh)" ;;
        bench) what="a benchmark (scripts/bench.sh)" ;;
        *) what="a test run (scripts/test.sh, or ctest in a Wine session)" ;;
      esac
      echo "wine: $what runs in $WINEPREFIX (process $pid); another one now would end it. Start this when it has ended." >&2
      return 1
    fi
    rm -f "$claim"
  done
  echo "wine: could not take $WINEPREFIX for this session ($claim)" >&2
  return 1
}

wine_session_xvfb() {
  # Sessions of several work trees may start at once: spread their displays.
  local n=$((90 + $$ % 400))
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  VESK_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}

wine_session_end_server() {
  wineserver -k >/dev/null 2>&1 || true
}

# Creates the prefix, or brings it up to date with the Wine installed (Wine
# does so when its files are newer than the prefix's mark). Up to date, a
# prefix needs no program started here.
wine_session_boot() {
  if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/.update-timestamp" ] ||
     [ "$(wine_prefix_mark)" != "$(head -c 32 "$WINEPREFIX/.update-timestamp" 2>/dev/null | tr -dc 0-9)" ]; then
    "$VESK_WINE" wineboot --init >/dev/null 2>&1 || true
    # The prefix is written out when its wineserver ends, so that the
    # desktops' copies (wine_desktops_start) find it whole.
    wineserver -w >/dev/null 2>&1 || true
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wine: could not make the prefix $WINEPREFIX" >&2; return 1; }
  fi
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
}

# The mark Wine keeps in a prefix of the Wine it was brought up to date with:
# the modification time of Wine's "wine.inf".
wine_prefix_mark() {
  stat -c %Y /usr/share/wine/wine.inf 2>/dev/null
}

wine_session_server() {
  # It goes to the background once it takes clients.
  wineserver -p >/dev/null 2>&1 && VESK_WINESERVER_STARTED=1
  return 0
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
# Each setting is written once: a prefix that holds it already (on disk, as
# its last wineserver left it) starts no program for it.
wine_prefix_settings() {
  if ! wine_registry_has 'Software\\Wine\\X11 Driver' '"Managed"="N"'; then
    wine_session_step "setting: unmanaged windows" \
      "$VESK_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  fi
  if ! wine_registry_has 'Software\\Wine\\WineDbg' '"ShowCrashDialog"=dword:00000000'; then
    wine_session_step "setting: no crash dialog" \
      "$VESK_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
  fi
  if [ "${VESK_SESSION_KIND:-tests}" = tests ]; then wine_session_step "desktop keeper" wine_desktop_keep; fi
  return 0
}

# Whether the prefix's user registry, as written on disk, holds a value line
# in a key (both as Wine writes them, backslashes doubled).
wine_registry_has() {  # key, line
  VESK_REG_KEY="[$1] " VESK_REG_LINE="$2" awk '
    /^\[/ { inside = (index($0, ENVIRON["VESK_REG_KEY"]) == 1) }
    inside && $0 == ENVIRON["VESK_REG_LINE"] { found = 1 }
    END { exit !found }' "$WINEPREFIX/user.reg" 2>/dev/null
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
  if [ "${VESK_SESSION_KIND:-}" != tests ] || [ -z "${VESK_SESSION_CLAIM:-}" ]; then
    echo "wine: test desktops need a test session (wine_session_start first)" >&2
    return 1
  fi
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
  # The desktops belong to the test session that holds the tests' prefix.
  [ "${VESK_SESSION_KIND:-}" = tests ] && [ -n "${VESK_SESSION_CLAIM:-}" ] || return 0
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
  VESK_XVFB_PID=""
  if [ -n "${VESK_SESSION_CLAIM:-}" ]; then
    local pid _
    read -r pid _ < "$VESK_SESSION_CLAIM" 2>/dev/null || true
    [ "$pid" = "$$" ] && rm -f "$VESK_SESSION_CLAIM"
    VESK_SESSION_CLAIM=""
  fi
  return 0
}
