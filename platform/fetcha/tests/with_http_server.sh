#!/bin/sh
# Runs a command while a loopback HTTP server serves a folder; the port is in
# FETCHA_TEST_PORT. Usage: with_http_server.sh <folder> <command...>
set -u
folder="$1"; shift
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$folder" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done
FETCHA_TEST_PORT=$port "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
