#!/usr/bin/env bash
# A long soak run: the app against the local game server through the fault-injecting proxy, in the
# AddressSanitizer build (leaks are reported when it ends), at a low priority.
#
#   scripts/run-soak.sh [--minutes N] [SOAK OPTIONS...]     (default 30 minutes)
#
# BUILD_DIR names the build folder (default build-asan, configured as scripts/test.sh does when it
# is missing); NO_BUILD=1 runs the program already built there. The figures go to standard output
# and to BUILD_DIR/soak.log. `soak --help` lists the options (--seed, --verbose...).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-asan}"
args=("$@")
if ! printf '%s\n' "${args[@]+"${args[@]}"}" | grep -qxE -- '--(minutes|seconds)'; then
  args=(--minutes 30 "${args[@]+"${args[@]}"}")
fi
if [ "${NO_BUILD:-0}" != 1 ]; then
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DVT_SANITIZE=address -DCMAKE_BUILD_TYPE=None \
      "-DCMAKE_CXX_FLAGS=-O1 -g1" "-DCMAKE_C_FLAGS=-O1 -g1" -DVT_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build "$build" -j "${JOBS:-4}" --target soak
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
nice -n 10 "$build/tools/soak/soak" --verbose "${args[@]}" 2>&1 | tee "$build/soak.log"
exit "${PIPESTATUS[0]}"
