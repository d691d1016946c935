#!/usr/bin/env bash
# Times a whole batch run through the engine beside sed -i on a copy of the same tree, and the
# collection of a large tree beside find. Usage: bench/run_batch_bench.sh [build folder]
# (build with -DCMAKE_BUILD_TYPE=Release for figures worth quoting).
set -euo pipefail
build=${1:-build}
generate="$build/bench/bench_generate_tree"
run="$build/bench/bench_batch_run"
work=$(mktemp -d /tmp/sorvane-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== whole run: 20,000 files (100 x 2 folders x 100 files), about 200 MB, 1% of lines matching"
"$generate" "$work/tree" 100 1 100 125 20 100 needle
cp -a "$work/tree" "$work/sed"
sync
t_engine=$(seconds "$run" "$work/tree" '*.txt' - needle pin)
t_sed=$(seconds bash -c "find '$work/sed' -name '*.txt' -print0 | xargs -0 sed -i 's/needle/pin/g'")
if diff -r "$work/tree" "$work/sed" >/dev/null; then same=identical; else same=DIFFERENT; fi
echo "engine $t_engine s, sed -i $t_sed s, ratio engine/sed $(ratio "$t_engine" "$t_sed"), trees $same"

echo "== the same run keeping its journal for undo, beside it without (fresh copies, best of 3 each)"
best=""; best_journal=""
for k in 1 2 3; do
    rm -rf "$work/plain" "$work/journaled" "$work/journal"
    cp -a "$work/sed" "$work/plain"; cp -a "$work/sed" "$work/journaled"; sync
    t=$(seconds "$run" "$work/plain" '*.txt' - pin needle)
    tj=$(seconds "$run" "$work/journaled" '*.txt' - pin needle "journal=$work/journal")
    best=$(awk -v a="$t" -v b="${best:-1e9}" 'BEGIN { print (a < b) ? a : b }')
    best_journal=$(awk -v a="$tj" -v b="${best_journal:-1e9}" 'BEGIN { print (a < b) ? a : b }')
done
echo "without journal $best s, with journal $best_journal s, ratio $(ratio "$best_journal" "$best")"
t_preview=$(seconds "$run" "$work/plain" '*.txt' - needle pin preview)
echo "preview of the same run (nothing written) $t_preview s"

echo "== collection: 100,000 files"
"$generate" "$work/many" 100 9 100 1 1 0 >/dev/null
t_collect=$(seconds "$run" "$work/many" '*.txt' - needle pin collect)
t_find=$(seconds find "$work/many" -iname '*.txt')
echo "collection $t_collect s, find $t_find s, ratio $(ratio "$t_collect" "$t_find")"
