# Sourced by the benchmark scripts, with `build` set to the build folder: sets and exports `map`,
# the large map to measure on. A map named in `map_arg` or PARSETOOL_BENCH_MAP wins; otherwise
# big_200.map in the build folder, unpacked from the shared big_200.map.xz (40 MB) on first use.
# The source tree never receives it.
map=${map_arg:-${PARSETOOL_BENCH_MAP:-$(cd "${build:-build}" && pwd)/big_200.map}}
if [ ! -f "$map" ]; then
  xz=$(cd "$(dirname "$0")/.." && pwd)/../shared/maps/big_200.map.xz
  echo "Unpacking $xz into $map"
  xz -dc "$xz" > "$map.part"
  mv "$map.part" "$map"
fi
export PARSETOOL_BENCH_MAP="$map"
