#!/usr/bin/env bash
# Runs every fuzz target of a build for a bounded time each, starting from its seed corpus.
#   scripts/run-fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET]
# New inputs go to a scratch corpus, so the seeds in fuzz/corpus stay small and reviewed. A target
# that crashes, leaks, times out or fails one of its checks fails the run; the input is kept in
# BUILD_DIR/fuzz/findings/ (turn it into a regression input under fuzz/regressions/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: run-fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET]}
seconds=${2:-60}
list="$build/fuzz/fuzzers.txt"
[ -f "$list" ] || { echo "no fuzz targets in $build (configure with -DQVS_FUZZ=ON)" >&2; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
findings="$build/fuzz/findings"
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Targets with a finding that is open (reported, not yet fixed): passed over, and said so,
# unless QVS_FUZZ_ALL=1 is set. Their inputs are in fuzz/open/<target>/: once fixed, move the
# input to fuzz/regressions/<target>/ and remove the name here. None is open now.
open_findings=" "
failed=0 passed=0 open=0
while read -r target; do
  [ -n "$target" ] || continue
  if [ -z "${QVS_FUZZ_ALL:-}" ] && [[ "$open_findings" == *" $target "* ]]; then
    echo "== $target: passed over (open finding, see this script's header)"
    open=$((open + 1))
    continue
  fi
  name=${target#fuzz_}
  work="$scratch/$name"
  mkdir -p "$work"
  seeds=()
  for d in "fuzz/corpus/$name" "fuzz/regressions/$name"; do [ -d "$d" ] && seeds+=("$d"); done
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings/$name-")
  [ -f "fuzz/dict/$name.dict" ] && args+=(-dict="fuzz/dict/$name.dict")
  echo "== $target: ${seconds}s from ${seeds[*]:-no seeds}"
  if "$build/fuzz/$target" "${args[@]}" "$work" "${seeds[@]}" >"$scratch/$name.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^INFO: Loaded [0-9]+ modules' "$scratch/$name.log" || true
    tail -n 1 "$scratch/$name.log" | grep -E '^Done' || true
    echo "== $target: clean"
    passed=$((passed + 1))
  else
    tail -n 60 "$scratch/$name.log"
    echo "== $target: FAILED (input kept under $findings)"
    failed=$((failed + 1))
  fi
done <"$list"
echo "fuzz: $passed passed, $failed failed ($open passed over with open findings)"
[ "$failed" -eq 0 ]
