#!/usr/bin/env bash
# Runs every fuzz target of a build for a few seconds over its seeds: fuzz-smoke.sh <build dir> <seconds>
# A longer run: fuzz-smoke.sh build/fuzz 600
set -euo pipefail
build=$1
seconds=${2:-20}
shopt -s nullglob
for target in "$build"/bin/*_fuzz; do
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  if [ -f "$target.seeds" ]; then
    while IFS= read -r dir; do [ -n "$dir" ] && [ -e "$dir" ] && seeds+=("$dir"); done < "$target.seeds"
  fi
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$work/" "$work" "${seeds[@]}" 2>"$work/log" || { tail -50 "$work/log"; exit 1; }
  grep -E 'stat::number_of_executed_units' "$work/log" || true
  rm -rf "$work"
done
