#!/bin/sh
# Whole-process figures of `parsetool-cli xref` on a large map: wall-clock, user and system time,
# peak memory against the map's size and throughput; the median of RUNS runs (default 5) of each,
# measured with /usr/bin/time -v. Prints figures; asserts nothing.
#
# Usage: bench/xref-cli.sh [BUILD_DIR [MAP]]
#   MAP defaults to $PARSETOOL_BENCH_MAP, then BUILD_DIR/big_200.map (unpacked from the shared
#   big_200.map.xz when missing).
set -eu
. "$(dirname "$0")/cli-setup.sh"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bytes=$(wc -c < "$map")
: > "$out/runs"
i=0
while [ "$i" -lt "$runs" ]; do
  /usr/bin/time -v "$cli" xref "$map" --out "$out" > /dev/null 2> "$out/time.log"
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
                for (k = 1; k <= n; k++) s = s * 60 + p[k]; wall = s }
              /User time/ { user = $2 } /System time/ { sys = $2 }
              /Maximum resident set size/ { kb = $2 }
              /Minor \(reclaiming a frame\) page faults/ { faults = $2 }
              END { print wall, user, sys, kb, faults }' "$out/time.log" >> "$out/runs"
  i=$((i + 1))
done
median() {  # column number
  cut -d' ' -f"$1" "$out/runs" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
wall=$(median 1)
awk -v wall="$wall" -v user="$(median 2)" -v sys="$(median 3)" -v kb="$(median 4)" \
    -v faults="$(median 5)" -v bytes="$bytes" -v runs="$runs" -v all="$(cut -d' ' -f1 "$out/runs" | tr '\n' ' ')" '
  BEGIN {
    printf "xref: median of %d runs (wall of each: %s); the machine is shared\n", runs, all
    printf "  xref whole process, wall          %7.3f s (%.0f MB/s)\n", wall, bytes / 1e6 / (wall > 0 ? wall : 0.001)
    printf "  xref whole process, user          %7.3f s\n", user
    printf "  xref whole process, system        %7.3f s (%d minor page faults)\n", sys, faults
    printf "  xref whole process, peak memory   %7.1f MB = %.2f x the map\n", kb / 1024, kb * 1024 / bytes
  }'
