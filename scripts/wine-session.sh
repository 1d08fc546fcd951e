# Starts what Windows programs need here: an X display (the user's, or a
# private Xvfb) and one persistent wineserver for the build's prefix. Sourced;
# call wine_session_start [route], and wine_session_stop when done. The route
# ("x86" or "x64", default: what this machine can run, see env.sh) picks the
# build folder and the Wine loader; "$VESK_WINE" then runs a Windows program.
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
  wineserver -p -f >/dev/null 2>&1 &
  VESK_WINESERVER_PID=$!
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
  # Without a window manager, unmanaged X windows hide and close at once
  # instead of waiting about two seconds each for one that never answers.
  "$VESK_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
}

wine_session_stop() {
  [ -n "${VESK_WINESERVER_PID:-}" ] && { wineserver -k >/dev/null 2>&1 || true; kill "$VESK_WINESERVER_PID" 2>/dev/null || true; wait "$VESK_WINESERVER_PID" 2>/dev/null || true; }
  [ -n "${VESK_XVFB_PID:-}" ] && { kill "$VESK_XVFB_PID" 2>/dev/null || true; wait "$VESK_XVFB_PID" 2>/dev/null || true; }
  return 0
}
