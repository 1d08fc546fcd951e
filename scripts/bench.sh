#!/usr/bin/env bash
# Runs a component's benchmark; each prints `name: value` lines.
# Usage: scripts/bench.sh <component>   (e.g. sendrik, sonvel, miradel, service)
set -euo pipefail
source "$(dirname "$0")/env.sh"
component="${1:-}"
# A deliverable's benchmark, or one of a platform layer's (platform/corvan/service: "service").
script=""
for candidate in "$VESK_ROOT/$component/bench/run.sh" "$VESK_ROOT/platform/$component/bench/run.sh" \
                 "$VESK_ROOT"/platform/*/"$component"/bench/run.sh; do
  if [ -n "$component" ] && [ -f "$candidate" ]; then script="$candidate"; break; fi
done
if [ -z "$script" ]; then
  echo "usage: scripts/bench.sh <component>; available:" >&2
  ls "$VESK_ROOT"/*/bench/run.sh "$VESK_ROOT"/platform/*/bench/run.sh "$VESK_ROOT"/platform/*/*/bench/run.sh 2>/dev/null |
    sed "s|/bench/run.sh||; s|.*/||" >&2
  exit 2
fi
shift
exec bash "$script" "$@"
