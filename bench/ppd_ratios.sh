#!/usr/bin/env bash
# The PPD reader's goals, measured in one run beside the shared peers:
#   name scan of every corpus file      against reading each file's first 4 KB
#   full parse of every corpus file     against libcups' full parse ("full")
#   name scan of the corpus compressed  against reading each archive's first
#                                       4 KB, and against the plain name scan
# The compressed corpus is every corpus file packed with gzip -9n, as
# Debian's packages pack their PPDs, in a temporary directory.
# The commands alternate round by round, so that the load of a shared machine
# falls on all of them alike; each prints its min and median wall time, and
# the ratios are taken of both.
#
# usage: bench/ppd_ratios.sh [build-dir] [rounds]
# The corpus is KESTREL_PPD_CORPUS, else /tmp/ppd-corpus (what
# make-ppd-corpus.sh builds); the peers' sources are in KESTREL_BENCH_PEERS,
# else /work/shared/bench. The peers are built into a temporary directory.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
rounds=${2:-7}
corpus=${KESTREL_PPD_CORPUS:-/tmp/ppd-corpus}
peers=${KESTREL_BENCH_PEERS:-/work/shared/bench}
ours=$build/bench/bench_ppd_corpus

[ -x "$ours" ] || { echo "no $ours: build the benchmarks first" >&2; exit 2; }
[ -d "$corpus" ] || { echo "no corpus at $corpus: build it with $peers/make-ppd-corpus.sh" >&2; exit 2; }
for f in read_floor.c ppd_libcups.c; do
  [ -f "$peers/$f" ] || { echo "no $peers/$f (set KESTREL_BENCH_PEERS)" >&2; exit 2; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/read_floor" "$peers/read_floor.c"
# shellcheck disable=SC2046
cc -O2 -Wall -Wno-deprecated-declarations -o "$tmp/ppd_libcups" "$peers/ppd_libcups.c" \
  $(pkg-config --cflags --libs cups 2>/dev/null || echo -lcups)
mkdir "$tmp/gz"
(cd "$corpus" && find . -maxdepth 1 -type f -printf '%P\0' |
  xargs -0 -P 4 -I{} sh -c 'gzip -9n -c "$1" >"$2/$1.gz"' _ {} "$tmp/gz")

names=(name floor4k full libcups floor namegz floor4kgz)
declare -A cmd=(
  [name]="$ours name $corpus"
  [floor4k]="$tmp/read_floor -n 4096 $corpus"
  [full]="$ours full $corpus"
  [libcups]="$tmp/ppd_libcups full $corpus"
  [floor]="$tmp/read_floor $corpus"
  [namegz]="$ours name $tmp/gz"
  [floor4kgz]="$tmp/read_floor -n 4096 $tmp/gz"
)
declare -A what=(
  [name]="name scan (bench_ppd_corpus name)"
  [floor4k]="first 4 KB of each file (read_floor -n 4096)"
  [full]="full parse (bench_ppd_corpus full)"
  [libcups]="libcups full (ppd_libcups full)"
  [floor]="whole files (read_floor)"
  [namegz]="name scan, compressed (bench_ppd_corpus name)"
  [floor4kgz]="first 4 KB of each archive (read_floor -n 4096)"
)

# One warm-up run each, which also shows what each one counted.
for k in "${names[@]}"; do
  # The libcups peer answers 1 when it rejects a file; its time still counts.
  printf '%-9s %s\n' "$k" "$(${cmd[$k]} 2>&1 >/dev/null | tail -1)" || true
done

now() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }
for ((r = 1; r <= rounds; r++)); do
  for k in "${names[@]}"; do
    t0=$(now)
    ${cmd[$k]} >/dev/null 2>&1 || true
    t1=$(now)
    echo "$k $(((t1 - t0)))" >>"$tmp/times"
  done
done

stat() {  # min and median in seconds of the runs of $1
  awk -v k="$1" '$1 == k { print $2 }' "$tmp/times" | sort -n |
    awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                              printf "%.4f %.4f\n", v[1] / 1e6, m / 1e6 }'
}
declare -A mins meds
echo
echo "$rounds rounds, corpus $corpus ($(find "$corpus" -maxdepth 1 -type f | wc -l) files)"
for k in "${names[@]}"; do
  read -r mn md < <(stat "$k")
  mins[$k]=$mn
  meds[$k]=$md
  printf '  %-48s min %8.3f s   median %8.3f s\n' "${what[$k]}" "$mn" "$md"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
printf '  name scan / first 4 KB:   min %s  median %s   (goal: at most 1.1)\n' \
  "$(ratio "${mins[name]}" "${mins[floor4k]}")" "$(ratio "${meds[name]}" "${meds[floor4k]}")"
printf '  libcups full / full parse: min %s  median %s   (goal: at least 5)\n' \
  "$(ratio "${mins[libcups]}" "${mins[full]}")" "$(ratio "${meds[libcups]}" "${meds[full]}")"
printf '  full parse / whole files:  min %s  median %s\n' \
  "$(ratio "${mins[full]}" "${mins[floor]}")" "$(ratio "${meds[full]}" "${meds[floor]}")"
printf '  compressed name scan / first 4 KB of each archive: min %s  median %s\n' \
  "$(ratio "${mins[namegz]}" "${mins[floor4kgz]}")" "$(ratio "${meds[namegz]}" "${meds[floor4kgz]}")"
printf '  compressed name scan / plain name scan:            min %s  median %s\n' \
  "$(ratio "${mins[namegz]}" "${mins[name]}")" "$(ratio "${meds[namegz]}" "${meds[name]}")"
