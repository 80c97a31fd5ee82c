#!/usr/bin/env bash
# Runs fuzz campaigns: fuzz/run.sh [SECONDS] [TARGET...]  (default 60 s, every target).
# Builds the fuzz preset first. Each target's working corpus grows in
# build/fuzz/corpus/TARGET (seeded from its seed corpus); a crasher is written to
# build/fuzz/crashes/TARGET/ and the run of that target stops there.
# SECONDS=0 only replays the seed corpus (a quick check that every target runs).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
# Absolute paths: the targets work in a scratch folder of their own.
out=$PWD/build/fuzz/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$out"/fuzz_*; do
    [ -x "$f" ] && targets+=("$(basename "$f" | sed 's/^fuzz_//')")
  done
fi
status=0
for t in "${targets[@]}"; do
  seeds=$out/seeds/$t
  if [ "$seconds" = 0 ]; then
    echo "== $t: replaying $(ls "$seeds" | wc -l) seeds"
    "$out/fuzz_$t" -runs=0 -close_fd_mask=1 "$seeds" 2>&1 | tail -1 || status=1
    continue
  fi
  corpus=$PWD/build/fuzz/corpus/$t
  crashes=$PWD/build/fuzz/crashes/$t
  mkdir -p "$corpus" "$crashes"
  echo "== $t: $seconds s"
  if ! "$out/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$crashes/" \
      "$corpus" "$seeds" 2>"build/fuzz/$t.log"; then
    status=1
    echo "   finding: see build/fuzz/$t.log and $crashes/"
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' \
    "build/fuzz/$t.log" | sed 's/^/   /'
done
exit $status
