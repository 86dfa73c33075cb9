#!/bin/sh
# Lays out the real data of the map benchmarks: Natural Earth 10 m countries (from the npm package
# world-atlas, TopoJSON) turned into a shapefile by ogr2ogr. The million-polygon layer is generated
# by the benchmarks themselves on their first run.
#   bench/map_bench_data.sh [folder]   (default: $VELMS_BENCH_DATA, else build/bench/data)
set -eu
out=${1:-${VELMS_BENCH_DATA:-build/bench/data}}
mkdir -p "$out"
if [ -f "$out/countries10m.shp" ]; then
    echo "$out/countries10m.shp is there"
    exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && npm install --silent --no-audit --no-fund world-atlas >/dev/null)
ogr2ogr -f "ESRI Shapefile" -nlt MULTIPOLYGON -lco ENCODING=UTF-8 "$out/countries10m.shp" \
    "$tmp/node_modules/world-atlas/countries-10m.json" countries
echo "wrote $out/countries10m.shp"
