#!/usr/bin/env bash
# The service program's load benchmark, on 127.0.0.1 only: an optimised copy
# of the host build (no sanitizers) makes the service program and the load
# generator (its targets and their sources are the ones the build itself
# uses). Three runs (see ServiceBench.cpp): delivery with half the receivers
# off line (10,000 accounts, 10,000 messages a second: logins, what was
# taken, refused, delivered at once and later, lost, duplicated, latency
# percentiles), the message rate at which the service saturates (2,000
# clients, the rate doubling from 5,000 a second), and, against a service
# started afresh so that its peak memory is the flood's, picture pieces
# flooding a group of slow readers (a sender and 99 members, 90 pieces of
# 48 KiB a second for 10 s: the service's memory, the links it ended, the
# pieces refused and delivered to each member). Bounded: every phase of the
# generator has a time limit and each run one of 900 s.
# Usage: scripts/bench.sh service [--delivery 10000] [--rate 10000] [--seconds 5]
#                                 [--saturation 2000] [--from-rate 5000] [--step-seconds 3]
#                                 [--flood 99] [--flood-rate 90] [--flood-seconds 10] [--flood-read-kib 64]
# (--delivery 0 --saturation 0: the flood alone; --flood 0: no flood.)
set -euo pipefail
source "$(cd "$(dirname "$0")/../../../.." && pwd)/scripts/env.sh"
out="$VESK_HOST_BUILD/service-bench"
build="$out/build"
mkdir -p "$out"
echo "bench: building the service and the load generator (optimised, in $build)" >&2
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$VESK_ROOT" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Release -DVESK_SANITIZE=OFF >/dev/null
fi
cmake --build "$build" -j "$VESK_JOBS" --target CorvanService service_bench >/dev/null

# Accounts 200000.. with the password "pw" (the login's verifiers only, at a
# low iteration count so that ten thousand clients log in quickly), each
# with the ten next accounts as friends (presence changes fan out as in a
# real list); the first 100 are the members of group 900, the flood's.
accounts=10000
first=200000
flood_group=900
python3 - "$out/bench.ini" "$first" "$accounts" "$flood_group" <<'PY'
import hashlib, hmac, sys
path, first, count, group = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
iterations = 16
with open(path, "w") as f:
    for i in range(count):
        a = first + i
        salt = "bench-%d" % a
        salted = hashlib.pbkdf2_hmac("sha256", hashlib.sha256((salt + "pw").encode()).digest(), salt.encode(),
                                     iterations)
        stored = hashlib.sha256(hmac.new(salted, b"Client Key", hashlib.sha256).digest()).hexdigest()
        server = hmac.new(salted, b"Server Key", hashlib.sha256).hexdigest()
        f.write("[account %d]\npassword.salt=%s\npassword.iterations=%d\npassword.storedkey=%s\n"
                "password.serverkey=%s\nnickname=u%d\n" % (a, salt, iterations, stored, server, a))
        for k in range(1, 11):
            f.write("friend=%d,,\n" % (first + (i + k) % count))
    f.write("[community %d]\nname=flood\nmembers=%s\n" % (group, ",".join(str(first + i) for i in range(min(100, count)))))
PY

# The flood's members (the accounts after its sender), 0 for no flood: the
# last --flood given.
flood=99
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do [ "${args[i]}" = --flood ] && flood="${args[i + 1]}"; done

ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
service_pid=""
data=""
stop_service() {
  [ -n "$service_pid" ] && { kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; }
  [ -n "$data" ] && rm -rf "$data"
  service_pid=""
  data=""
}
trap stop_service EXIT
# Starts a service of its own on a fresh data folder, then runs the load
# generator against it with the arguments given.
run_against_fresh_service() {  # generator arguments...
  data="$(mktemp -d "$out/data.XXXXXX")"
  "$build/bin/CorvanService" --port 0 --port-file "$data/port" --data "$data" --settings "$out/bench.ini" \
    >"$out/service.log" 2>&1 &
  service_pid=$!
  for _ in $(seq 1200); do [ -s "$data/port" ] && break; sleep 0.1; done
  [ -s "$data/port" ] || { echo "bench: the service did not start" >&2; cat "$out/service.log" >&2; exit 1; }
  echo "bench: service pid $service_pid on port $(cat "$data/port")" >&2
  local rc=0
  timeout 900 "$build/bench/service_bench" "$(cat "$data/port")" "$service_pid" "$first" "$accounts" pw bench- "$@" \
    --pin "$(cat "$data/CorvanService.pin")" || rc=$?
  stop_service
  return $rc
}

rc=0
run_against_fresh_service "$@" --flood 0 || rc=$?
if [ "$flood" != 0 ]; then
  run_against_fresh_service "$@" --delivery 0 --saturation 0 --flood "$flood" --flood-group "$flood_group" || rc=$?
fi
exit $rc
