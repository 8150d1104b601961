#!/usr/bin/env bash
# Runs the console as a user tries it, against the stand-ins on loopback.
#   scripts/run.sh                  builds what is missing, starts the operator's stand-in (account,
#                                   cloud and support servers, with a trial account, merchant, pay
#                                   channel and products) and the payment-service stand-in (with a
#                                   month of trial trades), prints the trial account and starts
#                                   BrisqPayClient on this display
#   scripts/run.sh --offscreen      the same session without a display: the console runs for a while
#                                   and is stopped, and pictures of the main window's pages with
#                                   trial data are written to build/default/trial/shots/
#   scripts/run.sh --seconds <n>    with --offscreen: how long the console may run (default 20)
#   scripts/run.sh --real-data      use this user's own data folder instead of the trial folder
# The trial data folder is build/default/trial/ (its HOME and XDG folders); remove it to start over.
# SMS codes the stand-in would send (registration, login by code) are printed as they are asked for.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

offscreen=0
seconds=20
real_data=0
while [ $# -gt 0 ]; do
    case "$1" in
    --offscreen) offscreen=1 ;;
    --real-data) real_data=1 ;;
    --seconds)
        shift
        seconds="${1:-}"
        if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
            echo "--seconds needs a whole number of seconds" >&2
            exit 2
        fi
        ;;
    *)
        echo "usage: $0 [--offscreen [--seconds <n>]] [--real-data]" >&2
        exit 2
        ;;
    esac
    shift
done

bash scripts/install-deps.sh
cmake --preset default >/dev/null
targets=(BrisqPayClient BrisqPayService brisq-standin-operator brisq-trial-seed)
if [ "$offscreen" = 1 ]; then
    targets+=(brisq-shots)
fi
cmake --build --preset default --target "${targets[@]}"

build="$root/build/default"
program_folder="$build/bin"
client="$program_folder/BrisqPayClient"
trial="$build/trial"
mkdir -p "$trial"
logs="$trial/logs"
mkdir -p "$logs"

# The session's folders: inside the build tree unless the user's own were asked for.
if [ "$real_data" = 0 ]; then
    export HOME="$trial/home"
    export XDG_DATA_HOME="$trial/home/.local/share"
    export XDG_CONFIG_HOME="$trial/home/.config"
    export XDG_CACHE_HOME="$trial/home/.cache"
    export XDG_RUNTIME_DIR="$trial/runtime"
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
echo "Data folder: $data_home/BrisqPayData"

# The web view's sandbox does not start as root; only then is it switched off.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ "$offscreen" = 1 ]; then
    export QT_QPA_PLATFORM=offscreen
fi

operator_pid=""
service_pid=""
sms_pid=""
control_file="$program_folder/BrisqPayService.control"
cleanup() {
    for pid in "$sms_pid" "$service_pid" "$operator_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -f "$control_file"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The operator's stand-in on free loopback ports, with the trial account.
operator_log="$logs/operator.log"
: >"$operator_log"
BRISQ_STANDIN_TRIAL=1 "$build/standin/brisq-standin-operator" 0 0 0 6 >"$operator_log" 2>&1 &
operator_pid=$!
for _ in $(seq 1 100); do
    grep -q '^trial ' "$operator_log" && break
    if ! kill -0 "$operator_pid" 2>/dev/null; then
        echo "the operator's stand-in did not start:" >&2
        cat "$operator_log" >&2
        exit 1
    fi
    sleep 0.1
done
port_of() { sed -n "s/^$1 \([0-9]*\)$/\1/p" "$operator_log" | head -n 1; }
read -r _ mobile password merchant < <(grep '^trial ' "$operator_log" | head -n 1)
export BRISQPAY_ACCOUNT_SERVER="127.0.0.1:$(port_of account)"
export BRISQPAY_CLOUD_SERVER="127.0.0.1:$(port_of cloud)"
export BRISQPAY_SUPPORT_SERVER="127.0.0.1:$(port_of support)"

# A month of trial trades in the database the console opens for the trial account (SQLite in the
# default place of the data folder).
database="$data_home/BrisqPayData/UserData/$mobile/BrisqPayDataBaseR01.db"
"$build/standin/brisq-trial-seed" "$program_folder" "$database" "$merchant" >"$logs/seed.log"
echo "Trial trades: $(sed -n 's/^trades //p' "$logs/seed.log")"

# The payment-service stand-in on the console's default service address, writing into the same
# database; a copy the console starts itself takes the same options from the control file.
service_port=8888
service_options=("-trade-db=$database" "-demo-merchant=$merchant" "-demo-trades=5")
printf '%s\n' "trade-db=$database" "demo-merchant=$merchant" "demo-trades=5" >"$control_file"
"$program_folder/BrisqPayService" /execute -ip=127.0.0.1 -port="$service_port" -control="$control_file" \
    "${service_options[@]}" >"$logs/service.log" 2>&1 &
service_pid=$!
sleep 0.5
if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "the payment-service stand-in did not start (port $service_port taken?):" >&2
    cat "$logs/service.log" >&2
    exit 1
fi

# SMS codes the account server would send, as they are asked for.
tail --pid=$$ -n +1 -f "$operator_log" | sed -u -n 's/^sms \([0-9]*\) \([0-9]*\) \([0-9]*\)$/SMS code for \1 (event \2): \3/p' &
sms_pid=$!

cat <<EOF

Stand-ins on loopback:
  account server   $BRISQPAY_ACCOUNT_SERVER
  cloud server     $BRISQPAY_CLOUD_SERVER
  support server   $BRISQPAY_SUPPORT_SERVER
  payment service  127.0.0.1:$service_port (trial merchant $merchant)
Sign in with the trial account:
  mobile   $mobile
  password $password
(A new account can be registered too: its SMS code is printed here.)

EOF

if [ "$offscreen" = 0 ]; then
    set +e
    "$client"
    code=$?
    set -e
    echo "BrisqPayClient ended with exit code $code."
    exit 0
fi

# Offscreen: the console runs for a while and is stopped; then the pages are pictured.
set +e
timeout --signal=TERM --kill-after=10 "$seconds" "$client" >"$logs/console.log" 2>&1
code=$?
set -e
if [ "$code" = 124 ]; then
    echo "BrisqPayClient ran for ${seconds}s offscreen and was stopped."
else
    echo "BrisqPayClient ended by itself with exit code $code (log: $logs/console.log)."
fi
if [ -f "$data_home/BrisqPayData/Config.ini" ]; then
    echo "It made its configuration: $data_home/BrisqPayData/Config.ini"
fi
shots="$trial/shots"
rm -rf "$shots"
mkdir -p "$shots"
shot_names=$("$build/tests/shots/brisq-shots" --list | grep -E '^(MainWindow|Pages)' || true)
if [ -z "$shot_names" ]; then
    echo "brisq-shots has no main-window pictures yet" >&2
    exit 1
fi
# shellcheck disable=SC2086
"$build/tests/shots/brisq-shots" --out "$shots" --check $shot_names >"$logs/shots.log" 2>&1
echo "Pictures of the main window's pages with trial data:"
ls -1 "$shots"/*.png | sed 's/^/  /'
