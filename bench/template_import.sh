#!/usr/bin/env bash
# Template data import, side by side in one run: UpdateTemplateData importing a 20,000-row XML saved
# recordset into the SQLite stand-in under wine64, and the sqlite3 shell inserting the same rows one
# autocommitted statement each. Usage: bench/template_import.sh [win64 build folder]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/win64}"
tests="$build/bin/tests.exe"
[ -x "$tests" ] || [ -f "$tests" ] || { echo "no $tests: build the win64 preset first" >&2; exit 1; }
out="$(mktemp -d /tmp/template-bench.XXXXXX)"
trap 'rm -rf "$out"' EXIT

(
  source "$here/scripts/wine-env.sh"
  cd "$build/bin"
  TEMPLATE_BENCH_OUT="Z:${out//\//\\}" "$WINE_LOADER" "$tests" --gtest_also_run_disabled_tests \
    --gtest_filter='TemplateImportBench.DISABLED_Rows20000' >"$out/gtest.txt" 2>&1 ||
    { cat "$out/gtest.txt" >&2; exit 1; }
)
read -r rows ours <"$out/ours.txt"

start=$(date +%s.%N)
sqlite3 "$out/shell.db" <"$out/shell.sql"
end=$(date +%s.%N)
count=$(sqlite3 "$out/shell.db" "select count(*) from TPL_BENCH")
[ "$count" = "$rows" ] || { echo "shell inserted $count rows, not $rows" >&2; exit 1; }

awk -v rows="$rows" -v ours="$ours" -v start="$start" -v end="$end" 'BEGIN {
  shell = end - start
  printf "%-36s %8s %10s %12s\n", "side", "rows", "seconds", "rows/s"
  printf "%-36s %8d %10.3f %12.0f\n", "UpdateTemplateData (wine64, ODBC)", rows, ours, rows / ours
  printf "%-36s %8d %10.3f %12.0f\n", "sqlite3 shell, autocommit per row", rows, shell, rows / shell
  printf "ratio ours/shell: %.2f (target >= 0.80)\n", (rows / ours) / (rows / shell)
}'
