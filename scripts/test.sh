#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh            normal build, all tests
#   scripts/test.sh asan       AddressSanitizer + UndefinedBehaviorSanitizer build, all tests
#   scripts/test.sh tsan       ThreadSanitizer build, the suites of the libraries below the toolkit
#                              and, where they exist, the console and window suites
#   scripts/test.sh noqt       build without Qt (libraries below the toolkit, stand-ins), its tests,
#                              and a check that nothing of Qt went into it
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"
case "$preset" in
default | asan | tsan | noqt) ;;
*)
    echo "usage: $0 [asan|tsan|noqt]" >&2
    exit 2
    ;;
esac
bash scripts/install-deps.sh

cmake --preset "$preset" >/dev/null
build_dir="build/$preset"

# The test programs this configuration defines, by suite name (foundation_tests -> foundation).
existing_suites() {
    ninja -C "$build_dir" -t targets all | sed -n 's/^\([A-Za-z0-9]*\)_tests: .*/\1/p'
}

targets=()
filter=()
if [ "$preset" = "tsan" ]; then
    suites=()
    for suite in $(existing_suites); do
        case "$suite" in
        platform | foundation | database | netclients | protocol | model | console | windows)
            suites+=("$suite")
            ;;
        esac
    done
    targets=(--target "${suites[@]/%/_tests}")
    filter=(-R "^($(
        IFS='|'
        echo "${suites[*]}"
    ))\\.")
    echo "ThreadSanitizer suites: ${suites[*]}"
fi

if [ "$preset" = "noqt" ]; then
    if grep -Eiq 'qt6|libqt' "$build_dir/build.ninja"; then
        echo "the build without Qt compiles or links Qt:" >&2
        grep -Eio '[^ ]*(qt6|libqt)[^ ]*' "$build_dir/build.ninja" | sort -u | head -20 >&2
        exit 1
    fi
fi

# As many jobs as the machine has, unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise.
cmake --build --preset "$preset" "${targets[@]}"

if [ "$preset" = "noqt" ]; then
    programs=()
    for suite in $(existing_suites); do
        programs+=("$build_dir/tests/$suite/${suite}_tests")
    done
    if ldd "${programs[@]}" | grep -i 'libqt'; then
        echo "a test program without Qt loads Qt" >&2
        exit 1
    fi
    echo "Built without Qt: $(existing_suites | tr '\n' ' ')(no Qt compiled, linked or loaded)"
fi

ctest --preset "$preset" "${filter[@]}"
