# Shared settings of the scripts; sourced, not run.
VESK_ROOT="${VESK_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
VESK_CACHE="${VESK_CACHE:-/var/cache/vesk-deps}"
VESK_BUILD="${VESK_BUILD:-$VESK_ROOT/build}"
VESK_HOST_BUILD="${VESK_HOST_BUILD:-$VESK_ROOT/build-host}"
VESK_JOBS="${VESK_JOBS:-$(nproc)}"
export VESK_ROOT VESK_CACHE VESK_BUILD VESK_HOST_BUILD VESK_JOBS
