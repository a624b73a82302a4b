#!/bin/sh
# Whole-process wall-clock time of the CI commands of parsetool-cli on a large map: `diff` of the map
# against a variant of itself in which the functions of ten archives grew (both kinds, text and
# JSON), `check` with budgets, `why` for a member and for a symbol, the `overview` HTML file and the
# `symbols` list. Best and median of RUNS runs (default 5), and the peak memory of each. Prints
# figures; asserts nothing.
#
# Usage: bench/cli-commands.sh [BUILD_DIR [MAP]]
#   MAP defaults to $PARSETOOL_BENCH_MAP, then BUILD_DIR/big_200.map (unpacked from the shared
#   big_200.map.xz when missing). The variant is written to a temporary folder and removed.
set -eu
. "$(dirname "$0")/cli-setup.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The variant: every 0x28-byte input section of lib/libpart000.a to lib/libpart009.a becomes 0x30
# bytes (addresses stay as they were: the report counts sizes by the region of their address).
sed -E 's/^( +0x[0-9a-f]+ +)0x28 (lib\/libpart00[0-9]\.a\()/\10x30 \2/' "$map" > "$work/grown.map"
echo "map: $map ($(awk -v b="$(wc -c < "$map")" 'BEGIN { printf "%.1f MB", b / 1e6 }')), variant with $(cmp -l "$map" "$work/grown.map" | wc -l) bytes changed"

# Member and symbol for `why`: the first member of the included-members list, and its symbol.
member=$(awk 'NR > 2 && /^[^ ]/ { print; exit }' "$map")
member=${member%% *}
symbol=$(awk -v m="$member" 'f && NF { gsub(/.*\(|\)$/, ""); print; exit } $1 == m { f = 1; if (NF > 1) { gsub(/.*\(|\)$/, ""); print; exit } }' "$map")

measure() {  # label, then the command; prints best and median wall time and peak memory
  label=$1
  shift
  : > "$work/times"
  peak=0
  i=0
  while [ "$i" -lt "$runs" ]; do
    status=0
    /usr/bin/time -v "$@" > "$work/out" 2> "$work/time.log" || status=$?
    if [ "$status" -gt 1 ]; then echo "$label: exit status $status" >&2; cat "$work/time.log" >&2; exit 1; fi
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
                  for (k = 1; k <= n; k++) s = s * 60 + p[k]; print s }' "$work/time.log" >> "$work/times"
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.log")
    [ "$kb" -gt "$peak" ] && peak=$kb
    i=$((i + 1))
  done
  sort -n "$work/times" | awk -v label="$label" -v peak="$peak" -v lines="$(wc -l < "$work/out")" '
    { t[NR] = $1 }
    END { printf "%-34s best %.3f s, median %.3f s; peak memory %.0f MB; %d lines out\n",
                 label, t[1], t[int((NR + 1) / 2)], peak / 1024, lines }'
}

measure "diff (afile, txt)" "$cli" diff "$map" "$work/grown.map"
measure "diff (ofile, txt)" "$cli" diff "$map" "$work/grown.map" --kind ofile
measure "diff (ofile, json)" "$cli" diff "$map" "$work/grown.map" --kind ofile --format json
measure "check (FLASH=90%, RAM=1M)" "$cli" check "$map" --budget FLASH=90% --budget RAM=1M
measure "why $member" "$cli" why "$map" "$member"
measure "why $symbol" "$cli" why "$map" "$symbol"
measure "why main (command line)" "$cli" why "$map" main
measure "overview (HTML file)" "$cli" overview "$map" --out "$work/overview.html"
measure "symbols (top 50)" "$cli" symbols "$map"
measure "symbols (all, csv)" "$cli" symbols "$map" --top 0 --format csv
