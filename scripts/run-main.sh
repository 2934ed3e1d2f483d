#!/usr/bin/env bash
# The main job: builds the client, starts the local game server, then the desktop host, which shows
# the start-up screen, logs in as a guest, keeps the session alive for a while and stops by itself.
#   scripts/run-main.sh [seconds of session, default 10]
# PORT (default 7788) and BUILD_DIR (default build) may be set in the environment.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-10}"
port="${PORT:-7788}"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target localserver host

# A salt for this run only, shared by the server and the client through their environments (never on
# a command line, never in a log).
salt="$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 17)"
while [ "${#salt}" -lt 17 ]; do salt="${salt}$(head -c 64 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 1)"; done
writable="$(mktemp -d)"

LOGIN_SIGN_SALT="$salt" "$build/tools/localserver/localserver" --port "$port" --no-control \
  --quit-after $((seconds + 60)) &
server_pid=$!
cleanup() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  rm -rf "$writable"
}
trap cleanup EXIT

# The host retries a refused connect three times at once, so give the server its moment to listen.
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

VT_LoginSignSalt="$salt" "$build/tools/host/host" \
  --ServerAddress=127.0.0.1 --ServerPort="$port" --writable "$writable" \
  --script "wait-for Button_quick_start; wait-gone VLoading; dump; click Button_quick_start;
            wait-gone VStartupView; wait $seconds"
