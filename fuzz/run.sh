#!/usr/bin/env bash
# Fuzzes the definition-file reader, the cell form and ReplaceInBuffer with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, each target for a number of executions (10 million unless told, split
# between parallel jobs), all three at once on every processor, and reports each one's executions and
# outcome. Ten million executions of each take about twenty minutes on fifteen processors.
#
#   fuzz/run.sh [executions per target] [target ...]
#
# Targets: definition_file cell_text replace_in_buffer. Builds in build-fuzz (SORVANE_FUZZ_BUILD to
# choose) with clang. New inputs go to a scratch corpus; with SORVANE_FUZZ_MERGE=1 those that reach new
# code are merged into fuzz/corpus/<target> (keep it small: it is committed and replayed by the tests).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${SORVANE_FUZZ_BUILD:-$root/build-fuzz}
runs=${1:-10000000}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(definition_file cell_text replace_in_buffer)
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DSORVANE_BUILD_FUZZ=ON \
    -DSORVANE_BUILD_TESTS=OFF -DSORVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:malloc_context_size=5}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The processors are shared by weight: the definition files and ReplaceInBuffer cost far more per
# execution than the cell form. Each target's executions are split between its jobs.
cores=$(nproc)
declare -A weight=([definition_file]=7 [replace_in_buffer]=6 [cell_text]=2)
total=0
for target in "${targets[@]}"; do total=$((total + ${weight[$target]:-1})); done

declare -A jobs pids
for target in "${targets[@]}"; do
    count=$((cores * ${weight[$target]:-1} / total))
    ((count >= 1)) || count=1
    jobs[$target]=$count
    mkdir -p "$work/$target" "$work/$target.jobs"
    (
        cd "$work/$target.jobs"
        TMPDIR="$work" "$build/fuzz/fuzz_$target" -jobs="$count" -workers="$count" \
            -runs=$(((runs + count - 1) / count)) -timeout=10 -rss_limit_mb=2048 -max_len=2048 \
            -print_final_stats=1 -artifact_prefix="$work/$target-" \
            "$work/$target" "$root/fuzz/corpus/$target" >/dev/null 2>&1
    ) &
    pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
    status=0
    wait "${pids[$target]}" || status=$?
    logs=("$work/$target.jobs"/fuzz-*.log)
    executions=$(cat "${logs[@]}" | grep -o 'stat::number_of_executed_units: *[0-9]*' | grep -o '[0-9]*$' |
                 awk '{ sum += $1 } END { print sum + 0 }')
    seconds=$(cat "${logs[@]}" | grep -o 'Done [0-9]* runs in [0-9]* second' | grep -o 'in [0-9]*' | grep -o '[0-9]*' |
              sort -n | tail -1)
    crashes=$(cat "${logs[@]}" | grep -c -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|fuzz check failed' || true)
    finished=$(cat "${logs[@]}" | grep -c 'stat::number_of_executed_units' || true)
    if ((status == 0 && crashes == 0 && finished == ${jobs[$target]})); then
        echo "$target: $executions executions in ${seconds:-?} s over ${jobs[$target]} jobs, no crash, leak, timeout or difference"
    else
        failed=1
        echo "$target: FAILED ($executions executions counted, $finished of ${jobs[$target]} jobs finished); from its logs:"
        cat "${logs[@]}" | grep -E -A25 'ERROR:|runtime error|fuzz check failed|SUMMARY' | head -n 60
        for artifact in "$work/$target"-*; do
            [ -e "$artifact" ] || continue
            mkdir -p "$root/fuzz/artifacts"
            cp "$artifact" "$root/fuzz/artifacts/"
            echo "  the input that failed: fuzz/artifacts/$(basename "$artifact")"
        done
    fi
    if [ "${SORVANE_FUZZ_MERGE:-0}" = 1 ] && ((status == 0)); then
        "$build/fuzz/fuzz_$target" -merge=1 -max_len=2048 "$root/fuzz/corpus/$target" "$work/$target" \
            >"$work/$target.merge.log" 2>&1
        echo "  merged: fuzz/corpus/$target now holds $(ls "$root/fuzz/corpus/$target" | wc -l) inputs"
    fi
done
exit $failed
