#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh            normal build, all tests
#   scripts/test.sh asan       AddressSanitizer + UndefinedBehaviorSanitizer build, all tests
#   scripts/test.sh tsan       ThreadSanitizer build, the foundation and data-model tests
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"
bash scripts/install-deps.sh

cmake --preset "$preset" >/dev/null

targets=()
filter=()
if [ "$preset" = "tsan" ]; then
    targets=(--target foundation_tests model_tests)
    filter=(-R '^(foundation|model)\.')
fi
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"

ctest --preset "$preset" "${filter[@]}"
