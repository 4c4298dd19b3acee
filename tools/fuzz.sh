#!/usr/bin/env bash
# Runs fuzz targets with libFuzzer for a time and prints executions and coverage.
#
#   tools/fuzz.sh TARGET SECONDS [libFuzzer options...]   one target, e.g. tools/fuzz.sh scene 600
#   tools/fuzz.sh all SECONDS [libFuzzer options...]      every target at once, one core each
#   tools/fuzz.sh list                                    the targets
#
# Targets are fuzz/<name>_fuzz.cpp with their seeds in fuzz/corpus/<name>/. The build (clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer with float-to-int checks) goes to
# build-fuzz/; inputs found go to build-fuzz/corpus/<name>/, crashes to build-fuzz/artifacts/<name>/.
# A crash input belongs in fuzz/corpus/<name>/ once fixed: the test run replays it from there.
# Each target runs with its dictionary from fuzz/dict/ (see dict_for) and inputs of up to 64 KB
# (256 KB for the save file), so that nested files can be reached.
# FUZZ_JOBS sets the build's parallelism (default 4), FUZZ_PARALLEL how many targets run at once
# for "all" (default: all of them).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
targets() { for f in fuzz/*_fuzz.cpp; do n=$(basename "$f" _fuzz.cpp); [ -d "fuzz/corpus/$n" ] && echo "$n"; done; }

# The dictionary a target's inputs are written in: JSON for the server's replies, snapshots,
# recordings and skeletons, action texts for their own target, XML for the descriptions; none for
# text formats of their own and binary files.
dict_for() {
  case $1 in
    bot_recording | lobby_statistic | mirror_snapshot | rapidjson_node | server_reply | snapshot_text | skeleton) echo fuzz/dict/json.dict ;;
    action_text) echo fuzz/dict/action_text.dict ;;
    bmfont | command_line | glyph_rasteriser | sound | spine_atlas | standin_text | ttf_font) ;;
    *) echo fuzz/dict/xml.dict ;;
  esac
}
max_len_for() { [ "$1" = save_file ] && echo 262144 || echo 65536; }

[ $# -ge 1 ] || usage
if [ "$1" = list ]; then targets; exit 0; fi
[ $# -ge 2 ] || usage
target=$1
seconds=$2
shift 2

# Only the fuzz build needs clang and its runtime (libFuzzer lives in libclang-rt-dev); the test
# run builds with GCC and never installs these.
tools/deps.sh clang libclang-rt-dev

build=build-fuzz
if [ "$target" = all ]; then
  mapfile -t names < <(targets)
else
  [ -f "fuzz/${target}_fuzz.cpp" ] && [ -d "fuzz/corpus/$target" ] || { echo "no fuzz target '$target'"; targets; exit 2; }
  names=("$target")
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DENABLE_FUZZING=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "${FUZZ_JOBS:-4}" --target "${names[@]/#/fuzz_}"

export PLATFORM_BACKEND=headless
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/fuzz/ubsan.supp}

run_one() {
  local name=$1 seconds=$2
  shift 2
  local work=$build/corpus/$name artifacts=$build/artifacts/$name log=$build/logs/$name.log
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  local status=0 dict options=()
  dict=$(dict_for "$name")
  [ -n "$dict" ] && options+=(-dict="$dict")
  options+=(-max_len="$(max_len_for "$name")")
  "$build/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "${options[@]}" "$@" "$work" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  local execs cov ft
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  local verdict=clean
  [ "$status" -ne 0 ] && verdict="FAILED (exit $status, see $log and $artifacts/)"
  printf '%-16s executions %-10s coverage %-6s features %-6s %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$verdict"
  return "$status"
}

if ((${#names[@]} == 1)); then
  run_one "${names[0]}" "$seconds" "$@"
else
  parallel=${FUZZ_PARALLEL:-${#names[@]}}
  failed=0
  for name in "${names[@]}"; do
    while (($(jobs -rp | wc -l) >= parallel)); do wait -n || failed=1; done
    run_one "$name" "$seconds" "$@" &
  done
  while (($(jobs -rp | wc -l) > 0)); do wait -n || failed=1; done
  exit "$failed"
fi
