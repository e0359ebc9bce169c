#!/usr/bin/env bash
# Peak memory and speed of the tool's streaming paths, each size in a fresh process
# measured by GNU time (Debian's `time` package, /usr/bin/time): `kolvane results`
# reading FANUC captures of 1,000 to 10 million records (a 1 GB capture last) into
# the table, CSV, JSON and a QIF document, and `kolvane program --out` writing the
# programs of plans of 1,000 to 1 million points. Target: the peak under 64 MB at
# every size, and 1 million records per second into a file.
#
#   bash bench/streaming_memory.sh [BUILD_DIR] [LARGEST_RECORDS] [LARGEST_POINTS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
largest_records=${2:-10000000}
largest_points=${3:-1000000}
kolvane=$build/bin/kolvane
[ -x "$kolvane" ] || { echo "streaming_memory: $kolvane is missing; build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "streaming_memory: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "peak-kB seconds" of one run, its output to a file in the work folder.
measure() {
  /usr/bin/time -f "%M %e" -o "$work/time" "$@" >"$work/out" 2>"$work/err" || {
    echo "streaming_memory: failed: $*" >&2; cat "$work/err" >&2; exit 1; }
  cat "$work/time"
}

capture() {  # records file: a FANUC capture of that many stored points and its name record
  { printf '1 3 M 0050004c0041004e0045\r\n'
    { yes $'10 3 7 9 1      12.5000 -     3.2500       .5000 0.0 0.0\r' || true; } | head -n "$(($1 - 1))"; } >"$2"
}

echo "| records | capture | view | peak memory | time | records/s |"
echo "|---|---|---|---|---|---|"
sizes=(1000 100000 1000000)
[ "$largest_records" -gt 1000000 ] && sizes+=("$largest_records")
for n in "${sizes[@]}"; do
  capture "$n" "$work/capture.txt"
  bytes=$(stat -c %s "$work/capture.txt")
  for view in table --csv --json --qif; do
    args=(results "$work/capture.txt" --home "$work/home")
    case $view in
      table) ;;
      --qif) args+=(--csv --qif "$work/out.qif") ;;
      *) args+=("$view") ;;
    esac
    read -r kb seconds <<<"$(measure "$kolvane" "${args[@]}")"
    awk -v n="$n" -v b="$bytes" -v v="$view" -v kb="$kb" -v s="$seconds" 'BEGIN {
      printf "| %d | %.0f MB | %s | %.1f MB | %.2f s | %s |\n", n, b / 1e6, v, kb / 1024, s,
             (s > 0 ? sprintf("%.2f M", n / s / 1e6) : "-") }'
  done
done
if [ "$largest_records" -ge 10000000 ]; then  # the 1 GB capture, read to its end
  n=$((1000 * 1000 * 1000 / 57))
  capture "$n" "$work/capture.txt"
  read -r kb seconds <<<"$(measure "$kolvane" results "$work/capture.txt" --csv --home "$work/home")"
  awk -v n="$n" -v b="$(stat -c %s "$work/capture.txt")" -v kb="$kb" -v s="$seconds" 'BEGIN {
    printf "| %d | %.0f MB | --csv | %.1f MB | %.2f s | %.2f M |\n", n, b / 1e6, kb / 1024, s, n / s / 1e6 }'
fi
rm -f "$work/capture.txt" "$work/out.qif"

plan() {  # points file: a plan of that many points, each an approach, a measurement and its record
  awk -v n="$1" 'BEGIN {
    printf "{\"program\": {\"number\": \"O7001\", \"name\": \"BENCH\"}, \"steps\": [\n"
    for (i = 1; i <= n; ++i) {
      x = (i % 100) * 0.5; y = int(i / 100) % 100 * 0.5
      printf "{\"op\": \"move\", \"to\": [%g, %g, 1], \"feed\": 100},\n", x, y
      printf "{\"op\": \"measure\", \"at\": [%g, %g, 0], \"direction\": [0, 0, -1], \"feed\": 50},\n", x, y
      printf "{\"op\": \"store-point\", \"high\": 2, \"low\": 1, \"index\": %d}%s\n", i % 30000, i < n ? "," : ""
    }
    printf "]}\n" }' >"$2"
}

echo
echo "| points | plan | program | peak memory | time |"
echo "|---|---|---|---|---|"
points=(1000 10000 100000)
[ "$largest_points" -gt 100000 ] && points+=("$largest_points")
for n in "${points[@]}"; do
  plan "$n" "$work/plan.json"
  read -r kb seconds <<<"$(measure "$kolvane" program "$work/plan.json" --out "$work/program.nc" --home "$work/home")"
  awk -v n="$n" -v p="$(stat -c %s "$work/plan.json")" -v o="$(stat -c %s "$work/program.nc")" -v kb="$kb" -v s="$seconds" 'BEGIN {
    printf "| %d | %.0f MB | %.0f MB | %.1f MB | %.2f s |\n", n, p / 1e6, o / 1e6, kb / 1024, s }'
  rm -f "$work/program.nc"
done
