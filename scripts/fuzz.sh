#!/bin/sh
# Builds the libFuzzer targets in a build directory of their own (argument,
# default build-fuzz) and runs each for FUZZ_SECONDS seconds (default 30) on
# a copy of its seed corpus in a temporary directory, so nothing is written
# into the repository. The seeds are fuzz/corpus/<target> and, for the PPD,
# profile and resource readers, the demo configuration's and the fixtures'
# files of that kind. An input that runs longer than FUZZ_TIMEOUT seconds
# (default 10) counts as a hang. Exits non-zero when a target finds a crash, a leak or
# an undefined operation; the input that did it is kept and its path printed.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
timeout=${FUZZ_TIMEOUT:-10}
targets="fuzz_parsefile fuzz_convertafm fuzz_encoding fuzz_ppd fuzz_config fuzz_resource"

# The repository's own files a target starts from besides its corpus.
seeds() {
    case $1 in
    fuzz_ppd) echo "demo/xprinter/ppds/*.PPD tests/data/ppd/*.ppd tests/data/ppd/include/*.ppd tests/data/registry/*.PPD tests/data/ppd/compressed/*.gz" ;;
    fuzz_config) echo "demo/xprinter/Xpdefaults tests/data/profile/*" ;;
    fuzz_resource) echo "resources/kestrel569/*.res tests/data/resources/set/*.res" ;;
    esac
}

CC=clang CXX=clang++ cmake -S "$src" -B "$build" \
    -DKESTREL_FUZZ=ON -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j"$(nproc)"

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-fuzz-run-XXXXXX")
failed=""
for target in $targets; do
    mkdir -p "$work/$target/corpus" "$work/$target/tmp"
    cp "$src/fuzz/corpus/$target/"* "$work/$target/corpus/"
    (
        cd "$src"
        # shellcheck disable=SC2046
        for seed in $(seeds "$target"); do
            # Flattened names: two fixtures of one name in different folders stay apart.
            cp "$seed" "$work/$target/corpus/$(echo "$seed" | tr / _)"
        done
    )
    echo "== $target: $seconds s"
    if ! TMPDIR="$work/$target/tmp" "$build/fuzz/$target" \
            -max_total_time="$seconds" -timeout="$timeout" -detect_leaks=1 -print_final_stats=1 \
            -artifact_prefix="$work/$target/" "$work/$target/corpus" \
            >"$work/$target/log" 2>&1; then
        tail -n 40 "$work/$target/log"
        echo "== $target FAILED; input and log kept in $work/$target" >&2
        failed="$failed $target"
    else
        grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$work/$target/log" || true
    fi
done

if [ -n "$failed" ]; then
    echo "fuzzing failed:$failed" >&2
    exit 1
fi
rm -rf "$work"
echo "fuzzing: no crash or leak found"
