#!/usr/bin/env bash
# compare_receiver.sh OTHER_BENCH [PAIRS]: BM_ReadTraffic/4096 of this build's ebikeset_bench
# against another build's (e.g. an older commit's, built in a worktree of its own), run in turn
# PAIRS times (default 11); prints each pair and the medians of the throughputs and of the
# pairwise ratios (this build / the other).
set -euo pipefail
other=$1
pairs=${2:-11}
this="$(dirname "$0")/../build/bin/ebikeset_bench"
[ -x "$this" ] || this="$(command -v ebikeset_bench)"

gbps() {
    "$1" --benchmark_filter='^BM_ReadTraffic/4096$' --benchmark_min_time=0.5 \
        --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"BM_ReadTraffic\/4096"/ { printf "%.4f\n", $6 / 1e9 }'
}

ratios=() ours=() theirs=()
for ((i = 1; i <= pairs; i++)); do
    a=$(gbps "$this")
    b=$(gbps "$other")
    ours+=("$a") theirs+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')")
    echo "pair $i: this $a GB/s, other $b GB/s, ratio ${ratios[-1]}"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "median: this $(median "${ours[@]}") GB/s, other $(median "${theirs[@]}") GB/s," \
     "ratio $(median "${ratios[@]}")"
