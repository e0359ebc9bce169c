#!/usr/bin/env bash
# Runs every benchmark with repetitions and prints one table: each figure of the
# library beside its floor measured in the same program and run, their ratio and
# the target ratio. Medians of the repetitions are compared; the repetitions of a
# program's benchmarks are interleaved in random order, so that a library figure and
# its floor meet the same load.
#
#   bash bench/run-all.sh [BUILD_DIR] [REPETITIONS]
#
# BUILD_DIR (default build) must hold a release build with the benchmarks
# (cmake -S . -B build -G Ninja && cmake --build build). Needs python3 to read the
# benchmarks' JSON. Run it on a quiet machine: the figures are ratios, but a loaded
# machine widens them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
repetitions=${2:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# figure | program | library (benchmark name, or name@counter) | floor (same) | target ratio
# A target of "-" marks a second, looser floor shown for comparison only.
rows=(
  "MoveTo expansion / fixed-point text, one BSTR|template_expansion_bench|BM_MoveTo|BM_MoveToFloorBstr|1.20"
  "MoveTo expansion / fixed-point text, narrow|template_expansion_bench|BM_MoveTo|BM_MoveToFloorNarrow|-"
  "MoveTo expansion / to_chars text, one BSTR|template_expansion_bench|BM_MoveTo|BM_MoveToToCharsBstr|-"
  "MoveTo expansion / snprintf of its numbers|template_expansion_bench|BM_MoveTo|BM_MoveToBareSnprintf|-"
  "Measure expansion / fixed-point text, one BSTR|template_expansion_bench|BM_Measure|BM_MeasureFloorBstr|1.20"
  "Measure expansion / fixed-point text and the direction normalised, one BSTR|template_expansion_bench|BM_Measure|BM_MeasureFloorBstrNormalised|-"
  "Measure expansion / fixed-point text, narrow|template_expansion_bench|BM_Measure|BM_MeasureFloorNarrow|-"
  "Measure expansion / to_chars text, one BSTR|template_expansion_bench|BM_Measure|BM_MeasureToCharsBstr|-"
  "Measure expansion / snprintf of its numbers|template_expansion_bench|BM_Measure|BM_MeasureBareSnprintf|-"
  "Scripted MoveTo / bare Tcl_EvalObjv|scripted_move_bench|BM_ScriptedMoveTo|BM_BareTclEvalObjv|1.30"
  "Scripted MoveTo / bare Tcl_EvalObjv, tclResult and a BSTR|scripted_move_bench|BM_ScriptedMoveTo|BM_BareTclEvalObjvAnswer|-"
  "Scripted MoveTo / bare Tcl_Eval|scripted_move_bench|BM_ScriptedMoveTo|BM_BareTclEval|-"
  "Load the only machine of 1 / read the bytes|settings_load_bench|BM_LoadLastMachineById/1/real_time|BM_ReadFileBytes/1/real_time|-"
  "Load the last of 10 machines / read the bytes|settings_load_bench|BM_LoadLastMachineById/10/real_time|BM_ReadFileBytes/10/real_time|1.20"
  "Load the only machine of 1 / read and check every record|settings_load_bench|BM_LoadLastMachineById/1/real_time|BM_ReadAndCheckRecords/1/real_time|-"
  "Load the last of 10 machines / read and check every record|settings_load_bench|BM_LoadLastMachineById/10/real_time|BM_ReadAndCheckRecords/10/real_time|-"
  "Load the last of 1,000 machines / read the bytes|settings_load_bench|BM_LoadLastMachineById/1000/real_time|BM_ReadFileBytes/1000/real_time|1.20"
  "Load the last of 10,000 machines / read the bytes|settings_load_bench|BM_LoadLastMachineById/10000/real_time|BM_ReadFileBytes/10000/real_time|1.20"
  "Siemens ReadCncVar round trip|siemens_read_bench|BM_ReadCncVarRoundTrip/min_time:1.000/real_time@median_us|BM_ReadCncVarRoundTrip/min_time:1.000/real_time@floor_median_us|2.00"
  "Dry run, a point of 1,000,000 (beside one of 10,000)|dry_run_bench|BM_DryRun/1000000/iterations:1@per_point_us|BM_DryRun/10000@per_point_us|1.50"
  "Siemens ReadCncVar (two-thread ping-pong floor)|siemens_read_bench|BM_ReadCncVarRoundTrip/min_time:1.000/real_time@median_us|BM_ReadCncVarRoundTrip/min_time:1.000/real_time@pingpong_median_us|2.00"
  "840D dry run (family 4), a point of 100,000 (beside one of 1,000)|siemens_dry_run_bench|BM_SiemensDryRun/100000/4/iterations:1@per_point_us|BM_SiemensDryRun/1000/4@per_point_us|1.50"
  "840D dry run (family 64), a point of 100,000 (beside one of 1,000)|siemens_dry_run_bench|BM_SiemensDryRun/100000/64/iterations:1@per_point_us|BM_SiemensDryRun/1000/64@per_point_us|1.50"
  "Heidenhain dry run, a point of 100,000 (beside one of 1,000)|heidenhain_dry_run_bench|BM_HeidenhainDryRun/100000/iterations:1@per_point_us|BM_HeidenhainDryRun/1000@per_point_us|1.50"
)

declare -A ran=()
for row in "${rows[@]}"; do
  IFS='|' read -r _ program _ _ _ <<<"$row"
  [ -n "${ran[$program]:-}" ] && continue
  ran[$program]=1
  if [ ! -x "$build/bench/$program" ]; then
    echo "run-all: $build/bench/$program is missing; build the benchmarks first" >&2
    exit 1
  fi
  echo "running $program ($repetitions repetitions)..." >&2
  "$build/bench/$program" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_format=json >"$out/$program.json" 2>/dev/null
done

printf '%s\n' "${rows[@]}" | python3 -c '
import json, sys
out = sys.argv[1]
def value(program, spec):
    name, _, counter = spec.partition("@")
    for b in json.load(open(f"{out}/{program}.json"))["benchmarks"]:
        if b.get("aggregate_name") == "median" and b["run_name"] == name:
            if counter:
                return b[counter], "us"
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            return b["real_time"] * scale, "ns"
    raise SystemExit(f"run-all: no median of {spec} in {program}")
def shown(v, unit):
    if unit == "us":
        return f"{v:.1f} us"
    for u, s in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if v >= s:
            return f"{v / s:.2f} {u}"
    return f"{v:.0f} ns"
print("| figure / floor | library | floor | ratio | target |")
print("|---|---|---|---|---|")
for line in sys.stdin:
    figure, program, lib, floor, target = line.rstrip("\n").split("|")
    (lv, lu), (fv, fu) = value(program, lib), value(program, floor)
    ratio = lv / fv
    if target == "-":
        print(f"| {figure} | {shown(lv, lu)} | {shown(fv, fu)} | {ratio:.2f}x | - |")
        continue
    mark = "" if ratio <= float(target) else " (above)"
    print(f"| {figure} | {shown(lv, lu)} | {shown(fv, fu)} | {ratio:.2f}x{mark} | {float(target):.2f}x |")
' "$out"

# The whole-program benchmark is a host program of its own with its own table:
# each controller class's 1,000-point program beside the replay of its lines and
# the numbers floor.
if [ -x "$build/bench/whole_program_bench" ]; then
  echo
  "$build/bench/whole_program_bench"
fi
