#!/usr/bin/env bash
# The service program's load benchmark: an optimised native build (no
# sanitizers) of the service and of a load generator, on 127.0.0.1 only.
# 100 and then 1,000 simulated clients log in and send each other 10
# messages a second each for a few seconds; printed: logins and messages per
# second, delivery latency percentiles, lost and duplicated messages (counted
# by the receivers), and the service's memory. Bounded: every phase of the
# generator has a time limit and the whole run one of 300 s.
# Usage: scripts/bench.sh service [--clients 100,1000] [--rate 10] [--seconds 5]
set -euo pipefail
source "$(cd "$(dirname "$0")/../../../.." && pwd)/scripts/env.sh"
corvan="$VESK_ROOT/platform/corvan"
out="$VESK_HOST_BUILD/service-bench"
mkdir -p "$out"
common=(-std=c++17 -O2 -DNDEBUG -pthread -I"$corvan" -I"$corvan/service" -I"$VESK_ROOT/include")
records=("$corvan"/RecordCodec.cpp "$corvan"/CoreScript.cpp "$corvan"/Sha256.cpp "$corvan"/LoginProof.cpp
         "$corvan"/SecureRandom.cpp "$corvan"/WireCodec.cpp "$corvan"/NetSocket.cpp "$corvan"/ProxyConnect.cpp)
service=("$corvan"/service/CSqlite.cpp "$corvan"/service/CServiceStore.cpp "$corvan"/service/ServiceSettings.cpp
         "$corvan"/service/CServiceLogic.cpp "$corvan"/service/ServiceLogin.cpp "$corvan"/service/ServiceContacts.cpp
         "$corvan"/service/ServiceChat.cpp "$corvan"/service/ServiceCommunity.cpp "$corvan"/service/CServiceServer.cpp)
echo "bench: building the service and the load generator (clang++ -O2)" >&2
clang++ "${common[@]}" "${records[@]}" "${service[@]}" "$corvan/service/ServiceMain.cpp" -lsqlite3 \
  -o "$out/CorvanService" &
clang++ "${common[@]}" "${records[@]}" "$corvan/service/bench/ServiceBench.cpp" -o "$out/service_bench" &
wait %1 && wait %2

# Accounts 200000.. with the password "pw", each with the ten next accounts
# as friends (so presence changes fan out as in a real list).
accounts=1000
first=200000
python3 - "$out/bench.ini" "$first" "$accounts" <<'PY'
import hashlib, sys
path, first, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "w") as f:
    for i in range(count):
        a = first + i
        salt = "bench-%d" % a
        f.write("[account %d]\npassword.salt=%s\npassword.sha256=%s\nnickname=u%d\n" %
                (a, salt, hashlib.sha256((salt + "pw").encode()).hexdigest(), a))
        for k in range(1, 11):
            f.write("friend=%d,,\n" % (first + (i + k) % count))
PY

data="$(mktemp -d "$out/data.XXXXXX")"
ulimit -n 8192 2>/dev/null || true
"$out/CorvanService" --port 0 --port-file "$data/port" --data "$data" --settings "$out/bench.ini" \
  >"$out/service.log" 2>&1 &
service_pid=$!
cleanup() { kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; rm -rf "$data"; }
trap cleanup EXIT
for _ in $(seq 600); do [ -s "$data/port" ] && break; sleep 0.1; done
[ -s "$data/port" ] || { echo "bench: the service did not start" >&2; cat "$out/service.log" >&2; exit 1; }
echo "bench: service pid $service_pid on port $(cat "$data/port")" >&2
timeout 300 "$out/service_bench" "$(cat "$data/port")" "$service_pid" "$first" pw bench- "$@"
