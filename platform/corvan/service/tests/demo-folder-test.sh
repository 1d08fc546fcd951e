#!/bin/sh
# The shared demo's program folder: the programs and data files come over
# from the program folder (again when they change there); the user's login
# settings, accounts' data and logs never do, and what the demo's clients
# wrote there stays theirs.
#   demo-folder-test.sh SCRIPTS_DEMO_FOLDER_SH WORK_FOLDER
set -eu
script="$1" work="$2"
rm -rf "$work"
mkdir -p "$work/bin/Users/10001" "$work/bin/Images/UserFace" "$work/bin/DemoFiles"
printf 'program 1' >"$work/bin/Vesk.exe"
printf 'face' >"$work/bin/Images/UserFace/0.bmp"
printf 'user server 127.0.0.1:4001' >"$work/bin/Base.dat"
printf 'user config' >"$work/bin/Users/10001/Config.xml"
printf 'log' >"$work/bin/Vesk.log"
printf 'received' >"$work/bin/DemoFiles/a.txt"
printf '[127.0.0.1:4001]\nkey=sha256:00' >"$work/bin/ServiceKeys.ini"
bash -c ". '$script' && demo_program_folder '$work/bin' '$work/demo'"

fail=0
check() { if eval "$1"; then :; else echo "FAILED: $2"; fail=1; fi; }
check '[ "$(cat "$work/demo/Vesk.exe")" = "program 1" ]' "the program is copied"
check '[ -f "$work/demo/Images/UserFace/0.bmp" ]' "data folders are copied"
check '[ ! -e "$work/demo/Base.dat" ]' "the user's login settings stay out"
check '[ ! -e "$work/demo/Users" ]' "the user's accounts' data stay out"
check '[ ! -e "$work/demo/Vesk.log" ] && [ ! -e "$work/demo/DemoFiles" ]' "logs and received files stay out"
check '[ ! -e "$work/demo/ServiceKeys.ini" ]' "the keys the user trusts stay out"

# The demo's clients save their own settings; the program is rebuilt.
printf 'demo server 127.0.0.1:4001' >"$work/demo/Base.dat"
sleep 1
printf 'program 2' >"$work/bin/Vesk.exe"
bash -c ". '$script' && demo_program_folder '$work/bin' '$work/demo'"
check '[ "$(cat "$work/demo/Vesk.exe")" = "program 2" ]' "a rebuilt program comes over"
check '[ "$(cat "$work/demo/Base.dat")" = "demo server 127.0.0.1:4001" ]' "the demo keeps its own settings"
check '[ "$(cat "$work/bin/Base.dat")" = "user server 127.0.0.1:4001" ]' "the user's settings are untouched"
[ "$fail" = 0 ] && echo "demo folder: all checks passed"
exit "$fail"
