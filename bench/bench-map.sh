# Sourced by the benchmark scripts: sets and exports `map`, the large map to measure on. A map named
# in `map_arg` or PARSETOOL_BENCH_MAP wins; otherwise /tmp/big_200.map, unpacked from the shared
# big_200.map.xz (40 MB) on first use.
map=${map_arg:-${PARSETOOL_BENCH_MAP:-/tmp/big_200.map}}
if [ ! -f "$map" ]; then
  xz=$(cd "$(dirname "$0")/.." && pwd)/../shared/maps/big_200.map.xz
  echo "Unpacking $xz into $map"
  xz -dc "$xz" > "$map"
fi
export PARSETOOL_BENCH_MAP="$map"
