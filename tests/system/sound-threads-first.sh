#!/bin/sh
# sound-threads-first.sh PID RAISED [others]: gives the sound path of a
# Windows program under Wine (process PID) the precedence it has on Windows,
# until the program ends; the wineserver it raised is added to the file
# RAISED.
#
# Windows runs a program's sound threads (DirectSound's mixer, the audio
# client's timer) at time-critical priority, above every ordinary thread,
# and sets their events in its kernel. This Wine asks for that priority but
# leaves them ordinary Linux threads, and an event is set by a request to
# the wineserver, an ordinary process that serves every program of the
# prefix. Wine's sound timer sets its event while it holds the lock of the
# program's whole sound path, so on a loaded machine a late thread or a late
# answer stopped that path for tens of milliseconds and the sound server's
# 30-ms buffer for the program ran dry. Wine names the sound threads
# ("winepulse_*", "wine_dsound_*"), and so does Sonvel its device threads
# ("sonvel-*", which it asks the highest priority for: they read the capture
# buffer and feed the playback buffer, whose locks Wine's sound threads take
# too); they and the prefix's wineserver get the lowest real-time priority,
# below the sound servers' own threads. Without the right to, they stay as
# they are. (A program's main thread bears the program's name, as
# "sonvel_echo_loo": threads it starts would take its priority.)
#
# The thread that takes a call's voice from its socket and queues it for the
# speaker ("corvan-voice") is part of the sound path too and is raised with
# it.
#
# With a third argument "others", the program's other threads stay ordinary
# ones but come before the machine's other work (nice -10). The wineserver
# polls a socket without pause while a wait on it (select) stays unanswered
# to the program's thread: a call's voice used to arrive so, and on a
# loaded machine that thread waited up to 264 ms for a processor, the
# wineserver spent nearly a second at real-time priority on one processor,
# and the kernel then held back every real-time thread there for 50 ms
# (real-time throttling), the wineserver with them: both programs of a call
# had their sound timers wait for it and both playbacks ran dry at once,
# each moving its room's echo. The voice thread now waits in the receive
# itself, which the wineserver does not poll once the datagram is there.
pid="$1"
record="$2"
others="${3:-}"
raised=" "
niced=" "
server=""
tries=0
while [ -d "/proc/$pid" ]; do
  if [ -z "$server" ] && [ "$tries" -lt 50 ]; then
    tries=$((tries + 1))
    # The prefix is known once the launcher has become Wine; its wineserver
    # works in a folder named after the prefix's device and inode.
    prefix=$(tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | sed -n 's/^WINEPREFIX=//p')
    if [ -n "$prefix" ] && [ -d "$prefix" ]; then
      folder="server-$(stat -c %D "$prefix")-$(printf %x "$(stat -c %i "$prefix")")"
      for candidate in $(pgrep -x wineserver64) $(pgrep -x wineserver); do
        case "$(readlink "/proc/$candidate/cwd")" in
          */"$folder") server="$candidate" ;;
        esac
      done
      if [ -n "$server" ] && chrt -r -p 1 "$server" >/dev/null 2>&1; then echo "$server" >> "$record"; fi
    fi
  fi
  for task in "/proc/$pid"/task/*; do
    tid="${task##*/}"
    case "$raised" in *" $tid "*) continue ;; esac
    name=""
    read -r name < "$task/comm" 2>/dev/null || continue
    case "$name" in
      winepulse_*|wine_dsound_*|sonvel-*|corvan-voice)
        chrt -r -p 1 "$tid" >/dev/null 2>&1
        raised="$raised$tid " ;;
      *)
        # Wine names a sound thread just after it starts: such a thread
        # seen before is looked at again.
        [ "$others" = others ] || continue
        case "$niced" in *" $tid "*) continue ;; esac
        renice -n -10 -p "$tid" >/dev/null 2>&1
        niced="$niced$tid " ;;
    esac
  done
  sleep 0.2
done
