#!/bin/sh
# Compares a DLL's export table with a list, reading the file with objdump so
# that nothing is executed: the 32-bit deliverables' exports are checked on
# every machine, including those that cannot run 32-bit code.
# Usage: check-exports.sh OBJDUMP DLL EXPECTED
# EXPECTED has one line per exported ordinal: "ordinal name", or "ordinal"
# alone for an export without a name; '#' starts a comment.
set -eu
objdump="$1" dll="$2" expected="$3"
[ -f "$dll" ] || { echo "no such file: $dll" >&2; exit 1; }
actual="$("$objdump" -p "$dll" | awk '
  /^Export Address Table -- Ordinal Base/ { base = $NF; table = "address"; next }
  /^\[Ordinal\/Name Pointer\] Table/      { table = "names"; next }
  /^$/                                    { table = ""; next }
  table == "address" && /^\t\[/ {
    gsub(/[\[\]]/, " "); slot = $1 + 0; used[slot] = 1; next }
  table == "names" && /^\t\[/ {
    line = $0; sub(/^\t\[ *[0-9]+\] /, "", line)
    gsub(/[\[\]]/, " "); name[$1 + 0] = line; next }
  END {
    for (s in used) printf "%d%s\n", s + base, (s in name) ? " " name[s] : ""
  }' | sort -n)"
want="$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' "$expected" | grep -v '^$' | sort -n)"
if [ "$actual" != "$want" ]; then
  echo "export table of $(basename "$dll") differs from $(basename "$expected")"
  echo "--- expected"; echo "$want"
  echo "--- actual";   echo "$actual"
  exit 1
fi
echo "$(basename "$dll"): $(echo "$actual" | wc -l) exports as listed"
