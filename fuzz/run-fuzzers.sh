#!/usr/bin/env bash
# run-fuzzers.sh BUILD_DIR [SECONDS] [TARGET...]: replays fuzz/regressions, then runs each fuzz
# target (all of them by default) for SECONDS (default 60) from its corpus in
# BUILD_DIR/fuzz-corpus/<target> plus fresh seeds made from tests/fixtures. Findings go to
# BUILD_DIR/fuzz-findings/<target>/; a summary line per target (executions per second, coverage)
# goes to standard output and BUILD_DIR/fuzz-summary.tsv. Exits 1 when any target found something.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: run-fuzzers.sh BUILD_DIR [SECONDS] [TARGET...]}" && pwd)"
seconds="${2:-60}"
shift $(( $# >= 2 ? 2 : 1 ))
bin="$build/bin"

targets=("$@")
if ((${#targets[@]} == 0)); then
  # Written by fuzz/CMakeLists.txt from cmake/FuzzTargets.cmake, the one list of targets.
  mapfile -t targets < "$build/fuzz-targets.txt" || exit 2
fi

rm -rf "$build/fuzz-seeds"
"$bin/tavoli_fuzz_seeds" "$root/tests/fixtures" "$build/fuzz-seeds" >/dev/null || exit 2

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

summary="$build/fuzz-summary.tsv"
printf 'target\tseconds\texecs_per_sec\tcov\tft\tcorpus\tresult\n' > "$summary"
failed=0
for target in "${targets[@]}"; do
  fuzzer="$bin/fuzz_$target"
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  result=ok

  regressions=("$root/fuzz/regressions/$target"/*)
  if [[ -e "${regressions[0]}" ]]; then
    if ! "$fuzzer" "${regressions[@]}" >"$log.replay" 2>&1; then
      echo "fuzz $target: a recorded regression fails again, see $log.replay" >&2
      result=regression
    fi
  fi

  # -timeout: an input that takes longer than 10 s is a hang. -rss_limit_mb: the loaders and
  # the scanner must stay far below 2 GB even under AddressSanitizer.
  seeds=()
  [[ -d "$build/fuzz-seeds/$target" ]] && seeds=("$build/fuzz-seeds/$target")
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo "fuzz $target: finding, see $log and $findings/" >&2
    result=finding
  fi
  [[ "$result" == ok ]] || failed=1

  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  elapsed="$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  last="$(grep -E '^#[0-9]+.*(cov|ft):' "$log" | tail -n 1)"
  cov="$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)"
  ft="$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)"
  units="$(grep -o 'corp: [0-9]*' <<<"$last" | grep -o '[0-9]*' || true)"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$target" "$seconds" "${elapsed:-?}" "${cov:-?}" \
    "${ft:-?}" "${units:-?}" "$result" >> "$summary"
  printf 'fuzz %-13s %6s exec/s  cov %6s  ft %6s  corpus %6s  %s (%s runs)\n' "$target" \
    "${elapsed:-?}" "${cov:-?}" "${ft:-?}" "${units:-?}" "$result" "${execs:-?}"
done
exit "$failed"
