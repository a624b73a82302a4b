#!/bin/sh
# Whole-process figures of `parsetool-cli report` on hostile maps written into a temporary folder:
# a memory map of one 50 MB line in shapes that make line patterns backtrack, a 1 MB symbol name,
# 100 000 regions. Prints wall-clock time, throughput and peak memory (/usr/bin/time -v) and the exit
# status with the program's one-line reason; asserts nothing.
#
# Usage: bench/hostile-inputs.sh [BUILD_DIR]
set -eu
build=${1:-build}
cli=$build/bin/parsetool-cli
[ -x "$cli" ] || { echo "no $cli: build the target parsetool-cli first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# one_line NAME HEAD UNIT: a memory configuration with one region, then the memory map in one
# line: its marker, HEAD, UNIT repeated to 50 MB, then "OUTPUT(".
one_line() {
  awk -v head="$2" -v unit="$3" 'BEGIN {
    s = unit; while (length(s) < 65536) s = s s
    printf "Memory Configuration\n\nName Origin Length Attributes\nFLASH 0x0 0xffffffff xr\n\n"
    printf "Linker script and memory map %s", head
    for (n = 0; n < 50000000; n += length(s)) printf "%s", s
    printf " OUTPUT(x)"
  }' > "$work/$1.map"
}
one_line blanks_after_text ".text.f" " "
one_line numbers_without_module ".text.f" " 	 0x0 0x0"
one_line numbers_without_end "" "0x0 "
one_line ideographic_spaces ".text.f" "　"

awk 'BEGIN {
  while (length(name) < 1048576) name = name "nnnnnnnnnnnnnnnn"
  print "Memory Configuration\n\nName Origin Length Attributes\nFLASH 0x08000000 0x00100000 xr\n"
  print "Linker script and memory map\n\n .text." name
  print "                0x08000000       0x40 lib/lib" name ".a(" name ".o)"
  print " .text.main     0x08000040       0x20 build/main.o\nOUTPUT(x.elf elf32-littlearm)"
}' > "$work/megabyte_name.map"

awk 'BEGIN {
  print "Memory Configuration\n\nName Origin Length Attributes"
  for (i = 0; i < 100000; i++) printf "R%d 0x%x 0x1000 rw\n", i, 268435456 + i * 4096
  print "\nLinker script and memory map\n"
  for (i = 0; i < 100000; i += 100) printf " .data 0x%x 0x10 build/m%d.o\n", 268435456 + i * 4096, i / 10000
  print "OUTPUT(x)"
}' > "$work/many_regions.map"

for map in "$work"/*.map; do
  bytes=$(wc -c < "$map")
  status=0
  /usr/bin/time -v "$cli" report "$map" --out "$work/out" > /dev/null 2> "$work/time.log" || status=$?
  awk -F': ' -v name="$(basename "$map" .map)" -v bytes="$bytes" -v status="$status" '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (k = 1; k <= n; k++) s = s * 60 + p[k] }
    /Maximum resident set size/ { kb = $2 }
    /^parsetool-cli: / { reason = $0 }
    END {
      printf "%-24s %6.1f MB  %6.2f s  %7.1f MB/s  peak %6.0f MB  exit %d %s\n", name, bytes / 1e6, s,
             bytes / 1e6 / (s > 0 ? s : 0.01), kb / 1024, status, reason
    }' "$work/time.log"
done
