#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, in parallel, on its committed corpus.
# A crash, leak or sanitizer report fails the run.
set -euo pipefail
build=$1
seconds=${2:-60}
root="$(cd "$(dirname "$0")/.." && pwd)"
pids=()
names=()
shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$root/fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    "$work" >"$build/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${names[$i]}: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/${names[$i]}.log" || true))"
  else
    echo "${names[$i]}: FAILED"; tail -50 "$build/${names[$i]}.log"; status=1
  fi
done
exit $status
