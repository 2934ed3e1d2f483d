#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build on copies of their committed corpora.
#
#   scripts/run-fuzz.sh BUILD [SECONDS]
#       every target for SECONDS (default 60), all in parallel (CI).
#   scripts/run-fuzz.sh BUILD --runs N [--parallel K] [--keep DIR] [TARGET...]
#       long run: each target (or only the named ones, e.g. session image) until it has executed N
#       inputs, K targets at a time (default 3), at the lowest priority. --keep DIR keeps each
#       target's grown corpus in DIR/<target>.
#
# A crash, leak, time-out or sanitizer report fails the run; the input that caused it is written to
# BUILD/fuzz-findings/ (add it to the target's corpus once fixed). Logs: BUILD/fuzz_<target>.log.
set -euo pipefail
build=$1
shift
seconds=60
runs=
parallel=
keep=
only=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    [0-9]*) seconds=$1; shift ;;
    *) only+=("$1"); shift ;;
  esac
done
root="$(cd "$(dirname "$0")/.." && pwd)"
findings="$build/fuzz-findings"
mkdir -p "$findings"
# No single allocation of a parser should come near this; a picture over the pixel limit must be
# refused before its pixels are allocated.
common=(-rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1)
if [ -n "$runs" ]; then
  # The time-out is wall-clock time: at the lowest priority on a busy machine an input that takes
  # milliseconds can wait for seconds, so a long run allows more.
  limit=(-runs="$runs" -timeout=120)
  prefix=(nice -n 19)
  parallel=${parallel:-3}
else
  limit=(-max_total_time="$seconds" -timeout=10)
  prefix=()
  parallel=${parallel:-1000}
fi

targets=()
shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  if [ ${#only[@]} -gt 0 ] && ! printf '%s\n' "${only[@]}" | grep -qx "${name#fuzz_}"; then continue; fi
  targets+=("$target")
done

status=0
running=()
names=()
report() { # index
  local i=$1 log="$build/${names[$1]}.log"
  if wait "${running[$i]}"; then
    echo "${names[$i]}: ok ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 || true))"
  else
    echo "${names[$i]}: FAILED"; tail -50 "$log"; status=1
  fi
}
for target in "${targets[@]}"; do
  # At most `parallel` at once.
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
  name=$(basename "$target")
  corpus="$root/fuzz/corpus/${name#fuzz_}"
  if [ -n "$keep" ]; then
    work="$keep/${name#fuzz_}"
    mkdir -p "$work"
  else
    work=$(mktemp -d)
  fi
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  if [ -n "$runs" ]; then echo "fuzzing $name for $runs runs"; else echo "fuzzing $name for ${seconds}s"; fi
  "${prefix[@]}" "$target" "${limit[@]}" "${common[@]}" -artifact_prefix="$findings/${name#fuzz_}-" \
    "$work" >"$build/$name.log" 2>&1 &
  running+=($!)
  names+=("$name")
done
for i in "${!running[@]}"; do report "$i"; done
exit $status
