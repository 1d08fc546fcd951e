#!/usr/bin/env bash
# Runs a component's benchmark; each prints `name: value` lines.
# Usage: scripts/bench.sh <component>   (e.g. sendrik, sonvel, miradel)
set -euo pipefail
source "$(dirname "$0")/env.sh"
component="${1:-}"
script="$VESK_ROOT/$component/bench/run.sh"
# Platform layers keep their benchmarks beside them too.
[ -f "$script" ] || script="$VESK_ROOT/platform/$component/bench/run.sh"
if [ -z "$component" ] || [ ! -f "$script" ]; then
  echo "usage: scripts/bench.sh <component>; available:" >&2
  ls "$VESK_ROOT"/*/bench/run.sh "$VESK_ROOT"/platform/*/bench/run.sh 2>/dev/null |
    sed "s|$VESK_ROOT/||; s|^platform/||; s|/bench/run.sh||" >&2
  exit 2
fi
shift
exec bash "$script" "$@"
