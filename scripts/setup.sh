#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (as root)
# and builds the third-party libraries for MinGW into a cache outside the clone.
# Idempotent: a second run only checks and returns.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/env.sh"

stamp_dir="$VESK_CACHE"
mkdir -p "$stamp_dir"

# Several checkouts on one machine may set up at once: one at a time, the
# others wait and then find the stamps in place.
exec 9>"$stamp_dir/.setup-lock"
flock 9

need_root() { [ "$(id -u)" = 0 ] || { echo "setup.sh: run as root to install packages" >&2; exit 1; }; }

# --- Debian packages --------------------------------------------------------
packages=()
for f in "$ROOT"/scripts/packages/*.txt; do
  while read -r p _; do
    case "$p" in ''|'#'*) continue ;; esac
    packages+=("$p")
  done < "$f"
done
pkg_key="$(printf '%s\n' "${packages[@]}" | sort -u | sha1sum | cut -c1-12)"
if [ ! -f "$stamp_dir/packages-$pkg_key" ]; then
  need_root
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  # Source packages are needed for the third-party libraries built below.
  src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ] && ! grep -q '^Types:.*deb-src' "$src"; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' "$src"
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list && ! grep -q '^deb-src ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >> /etc/apt/sources.list
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
  touch "$stamp_dir/packages-$pkg_key"
fi

# --- Chinese locale for Wine (code page 936) --------------------------------
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  need_root
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi

# --- Which Wine runs the Windows programs here -------------------------------
route="$(vesk_win_route)"
if [ "$route" = x64 ]; then
  echo "setup: Windows programs run from the 64-bit build under wine64 (32-bit code cannot run here, or VESK_WIN_TESTS=x64)"
else
  echo "setup: Windows programs run from the 32-bit build under Debian's 32-bit Wine"
fi

# --- Third-party libraries built for MinGW ----------------------------------
# The 32-bit deliverables always; the 64-bit test build only where it runs.
# Every library and architecture builds side by side: their configure steps
# and SQLite's single large file are serial and would leave cores idle.
arches=(i686)
[ "$route" = x64 ] && arches+=(x86_64)
pids=()
for arch in "${arches[@]}"; do
  for dep in "$ROOT"/scripts/deps/*.sh; do
    bash "$dep" "$arch" &
    pids+=($!)
  done
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] || { echo "setup: a third-party library failed to build" >&2; exit 1; }
echo "setup: ready (cache $VESK_CACHE)"
