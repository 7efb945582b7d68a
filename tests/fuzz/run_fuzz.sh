#!/usr/bin/env bash
# run_fuzz.sh SECONDS [BUILD_DIR]
#
# Builds the libFuzzer targets with clang in BUILD_DIR (default build-fuzz at
# the repository root) and runs each for SECONDS seconds, as many at once as
# the machine has cores. Each target works on a fresh copy of its seed corpus
# in BUILD_DIR/fuzz-corpus/<name>/; crash inputs land in
# BUILD_DIR/fuzz-artifacts/<name>/, logs in BUILD_DIR/fuzz-logs/ and the
# targets' temporary files (TMPDIR) in BUILD_DIR/fuzz-tmp/<name>/. Nothing is
# written into the repository. Prints each target's executions and fails
# when any target crashed, hung, leaked or broke an invariant.
#
# FUZZ_CXX names the compiler (default: clang++, else clang++-14).
set -euo pipefail

usage() { echo "usage: $0 SECONDS [BUILD_DIR]" >&2; exit 2; }
[ $# -ge 1 ] && [ $# -le 2 ] || usage
seconds=$1
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${2:-$root/build-fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)

cxx=${FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  for candidate in clang++ clang++-14; do
    if command -v "$candidate" >/dev/null; then cxx=$candidate; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "run_fuzz.sh: no clang++ found (Debian: apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DQUORBIS_FUZZ=ON -DQUORBIS_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "$(nproc)"

shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run_fuzz.sh: no fuzz targets were built" >&2
  exit 1
fi

rm -rf "$build/fuzz-corpus" "$build/fuzz-artifacts" "$build/fuzz-logs" "$build/fuzz-tmp"
mkdir -p "$build/fuzz-logs"

# One run: the seed corpus copied, libFuzzer's exit status kept beside the log.
run_one() {
  local program=$1 name=${1##*/fuzz_}
  local corpus=$build/fuzz-corpus/$name artifacts=$build/fuzz-artifacts/$name
  local scratch=$build/fuzz-tmp/$name
  mkdir -p "$corpus" "$artifacts" "$scratch"
  if [ -d "$here/corpus/$name" ]; then cp -R "$here/corpus/$name/." "$corpus/"; fi
  local status=0
  (cd "$build" && TMPDIR=$scratch "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus") \
    >"$build/fuzz-logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$build/fuzz-logs/$name.status"
}

jobs=$(nproc)
running=0
for program in "${targets[@]}"; do
  run_one "$program" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

passed=0
failed=0
for program in "${targets[@]}"; do
  name=${program##*/fuzz_}
  log=$build/fuzz-logs/$name.log
  status=$(cat "$build/fuzz-logs/$name.status" 2>/dev/null || echo missing)
  executions=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
  findings=("$build/fuzz-artifacts/$name"/*)
  if [ "$status" = 0 ] && [ ${#findings[@]} -eq 0 ]; then
    printf '%-14s %12s executions in %ss\n' "$name" "${executions:-?}" "$seconds"
    passed=$((passed + 1))
  else
    printf '%-14s %12s executions, FAILED (exit status %s)\n' "$name" "${executions:-?}" "$status"
    for finding in "${findings[@]}"; do echo "    input: $finding"; done
    echo "    log: $log"
    { grep -m 8 -E 'invariant broken|==ERROR|runtime error|SUMMARY' "$log" || true; tail -n 12 "$log"; } |
      sed 's/^/    | /'
    failed=$((failed + 1))
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
