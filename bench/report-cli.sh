#!/bin/sh
# Whole-process figures of `parsetool-cli report` on a large map, for both kinds: wall-clock time
# (best and median of RUNS runs), throughput, and peak memory against the map's size, measured with
# /usr/bin/time -v. Prints figures; asserts nothing.
#
# Usage: bench/report-cli.sh [BUILD_DIR [MAP]]
#   MAP defaults to $PARSETOOL_BENCH_MAP, then BUILD_DIR/big_200.map (unpacked from the shared
#   big_200.map.xz when missing). RUNS (default 5) sets the number of runs per kind.
set -eu
. "$(dirname "$0")/cli-setup.sh"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bytes=$(wc -c < "$map")
echo "map: $map ($(awk -v b="$bytes" 'BEGIN { printf "%.1f MB", b / 1e6 }'))"

for kind in afile ofile; do
  : > "$out/times"
  peak=0
  i=0
  while [ "$i" -lt "$runs" ]; do
    /usr/bin/time -v "$cli" report "$map" --kind "$kind" --out "$out" > /dev/null 2> "$out/time.log"
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
                  for (k = 1; k <= n; k++) s = s * 60 + p[k]; print s }' "$out/time.log" >> "$out/times"
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$out/time.log")
    [ "$kb" -gt "$peak" ] && peak=$kb
    i=$((i + 1))
  done
  sort -n "$out/times" | awk -v kind="$kind" -v bytes="$bytes" -v peak="$peak" -v rows="$(($(wc -l < "$out/$(basename "${map%.*}").csv") - 3))" '
    { t[NR] = $1 }
    END {
      best = t[1]; median = t[int((NR + 1) / 2)];
      printf "%s: %d rows; wall best %.3f s, median %.3f s (%.0f MB/s at the median); ", kind, rows, best, median, bytes / 1e6 / (median > 0 ? median : 0.001);
      printf "peak memory %.1f MB = %.2f x the map\n", peak / 1024, peak * 1024 / bytes
    }'
done
