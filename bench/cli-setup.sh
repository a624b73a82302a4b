# Sourced by the command-line benchmarks with their own arguments (BUILD_DIR [MAP]): sets `build`,
# `here` (the source tree), `runs` (RUNS, default 5), `cli` (checked to exist) and `map` (see
# bench-map.sh).
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
cli=$build/bin/parsetool-cli
[ -x "$cli" ] || { echo "no $cli: build the target parsetool-cli first" >&2; exit 1; }
map_arg=${2:-}
. "$here/bench/bench-map.sh"
