#!/usr/bin/env bash
# Builds the fuzz targets with clang++ (ASan + UBSan + libFuzzer) and runs each of them: the package
# reader, the INI reader and writer, the skin reader (first once over each of its seeds at their
# full length, as some are longer than the fuzzing length), then the console's Config.ini.
#   bash tests/fuzz/run.sh [seconds per target]   (default 60)
# New inputs go to build/fuzz/corpus, build/fuzz/profile-corpus, build/fuzz/skin-corpus and
# build/fuzz/config-corpus; a failure leaves crash-* files in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISQ_FUZZ=ON -DBRISQ_WERROR=OFF -DBRISQ_BUILD_BENCH=OFF \
    -DBRISQ_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" --target package_reader_fuzz profile_fuzz skin_xml_fuzz config_file_fuzz -j "$(nproc)"
mkdir -p "$build/corpus" "$build/profile-corpus" "$build/skin-corpus" "$build/config-corpus"
cd "$build"
./tests/fuzz/package_reader_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    corpus "$OLDPWD/tests/fuzz/corpus"
./tests/fuzz/profile_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    profile-corpus "$OLDPWD/tests/fuzz/profile-corpus"
./tests/fuzz/skin_xml_fuzz "$OLDPWD"/tests/fuzz/skin-corpus/*
./tests/fuzz/skin_xml_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    skin-corpus "$OLDPWD/tests/fuzz/skin-corpus"
# Its scratch files go to a memory file system where there is one.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
./tests/fuzz/config_file_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    config-corpus "$OLDPWD/tests/fuzz/config-corpus"
