#!/usr/bin/env bash
# The main job: builds the client, starts the local game server with its bots, then the desktop host,
# which plays the main road from its script (tools/host/scripts/main-road.txt): a guest login, the
# lobby, the shop and the profile, a quick game of whole hands with the action panel, chat, leaving the
# table and quitting. The host checks every seat's chips against the server's report after each hand.
# Both programs stop by themselves: the host at the script's end, the server once its client has gone.
#   scripts/run-main.sh [longest run in seconds, a whole number, default 600]
# PORT (default 7788) and BUILD_DIR (default build) may be set in the environment; NO_BUILD=1 uses the
# programs already built in BUILD_DIR. SCRIPT names another host script (the account road:
# SCRIPT=tools/host/scripts/account-road.txt DEVICE_ID=guid-test-device), DEVICE_ID the device identity.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
port="${PORT:-7788}"
build="${BUILD_DIR:-$root/build}"
script="${SCRIPT:-$root/tools/host/scripts/main-road.txt}"

fail() {
  echo "run-main.sh: $*" >&2
  exit 1
}
case "$seconds" in
  '' | *[!0-9]*) fail "the argument is the longest run in seconds, a whole number (got '$seconds')" ;;
esac
case "$port" in
  '' | *[!0-9]*) fail "PORT must be a port number (got '$port')" ;;
esac
[ -f "$script" ] || fail "no host script at $script"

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

# The server stops once its client has gone (or, whatever happens, a minute after the longest run).
VT_LoginSignSalt="$salt" "$build/tools/localserver/localserver" --port "$port" --no-control \
  --script "quit-when-idle" --quit-after $((seconds + 60)) >"$server_log" 2>&1 &
server_pid=$!
tail -n +1 -f "$server_log" &
tail_pid=$!
cleanup() {
  # The server ends by itself once the host has gone; it is stopped only when it does not.
  for _ in $(seq 50); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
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

device=()
[ -n "${DEVICE_ID:-}" ] && device=(--device-id "$DEVICE_ID")
VT_LoginSignSalt="$salt" "$build/tools/host/host" \
  --ServerAddress=127.0.0.1 --ServerPort="$port" --writable "$writable/host" "${device[@]}" \
  --server-log "$server_log" --run-seconds "$seconds" --script-file "$script"
