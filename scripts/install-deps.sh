#!/usr/bin/env bash
# Installs every Debian 12 package the console, the remover and their tests need.
# Idempotent: when everything is present it only checks, says so and returns 0, for any user; apt
# is called only for what is really missing. As root it runs apt-get; otherwise it prints the
# command to run and returns 1.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config ccache clang-format
    # fuzzing (tests/fuzz/run.sh, not part of the test run)
    clang libclang-rt-14-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev python3 python3-cryptography
    # foundation
    libssl-dev openssl libcrypto++-dev libtinyxml-dev libjsoncpp-dev zlib1g-dev libminizip-dev
    # database
    unixodbc unixodbc-dev libsqliteodbc odbc-mariadb tdsodbc mariadb-server mariadb-client sqlite3
    libsqlite3-dev
    # network clients
    libcurl4-openssl-dev
    # user interface
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-webengine-dev
    libqrencode-dev libgl-dev fonts-wqy-zenhei fonts-arphic-uming xauth zbar-tools
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "Nothing is missing: all ${#packages[@]} packages are installed."
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:"
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
