#!/usr/bin/env bash
# Checks scripts/library-graph.py on a small project: a clean graph passes; a
# cycle, a library using a higher layer, a library using another's static
# library (not its DLL), a library including another's internal header, and
# an unplaced folder each fail with their names, while a test kit may use
# another's static library and headers; the allow-list lets exactly its
# entries stand and names the entries that no longer match.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/library-graph.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# Writes the project, platform/low (a DLL, or a static library when $3 says
# STATIC, as a cycle needs; and an internal static library) and vesk/high
# (and odd/, unused unless added), and configures it again; $1 is extra CMake
# text, $2 extra text of vesk/high. platform/low has a public header
# (include/low.h) and an internal one (core/lowbits.h); $HIGH_INCLUDE and
# $KIT_INCLUDE name a header that vesk/high's source and its test kit include.
project() {
  mkdir -p "$work/src/platform/low/include" "$work/src/platform/low/core" "$work/src/vesk/high/tests" "$work/src/odd"
  echo 'int low();' > "$work/src/platform/low/include/low.h"
  echo 'int lowbits();' > "$work/src/platform/low/core/lowbits.h"
  echo 'int low() { return 1; }' > "$work/src/platform/low/low.c"
  { [ -z "${HIGH_INCLUDE:-}" ] || echo "#include \"$HIGH_INCLUDE\""; echo 'int high() { return 2; }'; } > "$work/src/vesk/high/high.c"
  { [ -z "${KIT_INCLUDE:-}" ] || echo "#include \"$KIT_INCLUDE\""; echo 'int kit() { return 4; }'; } > "$work/src/vesk/high/tests/kit.c"
  echo 'int odd() { return 3; }' > "$work/src/odd/odd.c"
  echo 'add_library(odd STATIC odd.c)' > "$work/src/odd/CMakeLists.txt"
  cat > "$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(GraphFixture C)
add_subdirectory(platform/low)
add_subdirectory(vesk/high)
$1
CMAKE
  printf 'add_library(low %s low.c)\nadd_library(lowbits STATIC low.c)\n' "${3:-SHARED}" > "$work/src/platform/low/CMakeLists.txt"
  printf 'add_library(high STATIC high.c)\ntarget_link_libraries(high PUBLIC low)\n%s\n' "${2:-}" > "$work/src/vesk/high/CMakeLists.txt"
  cmake -S "$work/src" -B "$work/build" >/dev/null
}

expect() {  # name, expected status, pattern or "", script arguments...
  local name="$1" want="$2" pattern="$3" rc=0
  shift 3
  python3 "$script" "$work/build" "$@" > "$work/out" 2>&1 || rc=$?
  if [ "$rc" != "$want" ] || { [ -n "$pattern" ] && ! grep -q -- "$pattern" "$work/out"; }; then
    echo "FAIL $name: status $rc (wanted $want), output:"; cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

project ""
expect "clean graph" 0 "high .* -> low" --strict

project "target_link_libraries(low PUBLIC high)" "" STATIC
expect "cycle named" 1 "cycle: high -> low -> high" --strict
expect "breach named" 1 "layer breach: low (platform/low, platform) uses high (vesk/high, program)" --strict
printf 'cycle high low  # fixture\nedge low high  # fixture\nedge high low  # fixture\n' > "$work/allowed"
expect "allow-list covers all three" 0 "known cycle (allowed)" --allowed "$work/allowed"
printf 'cycle high low  # fixture\n' > "$work/allowed"
expect "unlisted breach still fails" 1 "layer breach: low" --allowed "$work/allowed"
printf 'cycle high low\n' > "$work/allowed"
expect "entry without a reason refused" 1 "gives no reason" --allowed "$work/allowed"

project "" "target_link_libraries(high PUBLIC lowbits)"
expect "reach into internals named" 1 "reach into internals: high (vesk/high) uses lowbits, an internal library of platform/low" --strict
printf 'edge high lowbits  # fixture\n' > "$work/allowed"
expect "allow-list covers a reach" 0 "known reach into internals (allowed)" --allowed "$work/allowed"
project "" "add_library(highkit STATIC tests/kit.c)
target_link_libraries(highkit PUBLIC lowbits)"
expect "test kit may reach" 0 "highkit .* -> lowbits" --strict

HIGH_INCLUDE=lowbits.h project ""
expect "include of internals named" 1 "include of internals: vesk/high/high.c includes platform/low/core/lowbits.h, an internal header of platform/low" --strict
printf 'include vesk/high/high.c platform/low/core/lowbits.h  # fixture\n' > "$work/allowed"
expect "allow-list covers an include" 0 "known include of internals (allowed)" --allowed "$work/allowed"
printf 'include vesk platform/low/core/lowbits.h  # fixture\n' > "$work/allowed"
expect "allow-list covers a library's includes" 0 "known include of internals (allowed)" --allowed "$work/allowed"
HIGH_INCLUDE=low.h project ""
expect "public header may be included" 0 "" --strict
KIT_INCLUDE=lowbits.h project ""
expect "test kit may include internals" 0 "" --strict

project "add_subdirectory(odd)" "" STATIC
printf 'cycle high low  # fixture\nedge low high  # fixture\n' > "$work/allowed"
expect "unplaced folder fails" 1 "no layer for odd (odd)" --allowed "$work/allowed"
expect "stale entries named" 1 "no longer needed: cycle high low" --allowed "$work/allowed"

[ "$failures" = 0 ]
