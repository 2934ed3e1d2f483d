#!/usr/bin/env bash
# The main job: builds the client, starts the local game server, then the desktop host, which shows
# the start-up screen, logs in as a guest, keeps the session alive for a while and stops by itself.
#   scripts/run-main.sh [seconds of session, a whole number, default 10]
# PORT (default 7788) and BUILD_DIR (default build) may be set in the environment; NO_BUILD=1 uses the
# programs already built in BUILD_DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-10}"
port="${PORT:-7788}"
build="${BUILD_DIR:-$root/build}"

fail() {
  echo "run-main.sh: $*" >&2
  exit 1
}
case "$seconds" in
  '' | *[!0-9]*) fail "the argument is the seconds of session, a whole number (got '$seconds')" ;;
esac
case "$port" in
  '' | *[!0-9]*) fail "PORT must be a port number (got '$port')" ;;
esac

if [ "${NO_BUILD:-0}" != 1 ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target localserver host
fi
for program in "$build/tools/localserver/localserver" "$build/tools/host/host"; do
  [ -x "$program" ] || fail "$program is not built"
done

# A salt for this run only, shared by the server and the client through their environments (never on
# a command line, never in a log).
salt="$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 17)"
while [ "${#salt}" -lt 17 ]; do salt="${salt}$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 1)"; done
writable="$(mktemp -d)"
server_log="$writable/localserver.log"
: >"$server_log"

VT_LoginSignSalt="$salt" "$build/tools/localserver/localserver" --port "$port" --no-control \
  --quit-after $((seconds + 60)) >"$server_log" 2>&1 &
server_pid=$!
tail -n +1 -f "$server_log" &
tail_pid=$!
cleanup() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  sleep 0.1
  kill "$tail_pid" 2>/dev/null || true
  wait "$tail_pid" 2>/dev/null || true
  rm -rf "$writable"
}
trap cleanup EXIT

# The server says when it listens; if it ends first (the port is taken, say), stop here.
for _ in $(seq 100); do
  grep -q "listening on" "$server_log" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.05
done
if ! grep -q "listening on" "$server_log"; then
  fail "the local game server did not start on port $port (is the port taken? set PORT=...)"
fi

VT_LoginSignSalt="$salt" "$build/tools/host/host" \
  --ServerAddress=127.0.0.1 --ServerPort="$port" --writable "$writable" \
  --script "wait-for Button_quick_start; wait-gone VLoading; dump; click Button_quick_start;
            wait-gone VStartupView; wait $seconds"
