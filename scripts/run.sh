#!/usr/bin/env bash
# Runs the console as a user tries it, against the stand-ins on loopback.
#   scripts/run.sh                  builds what is missing, starts the operator's stand-in (account,
#                                   cloud and support servers, with a trial account, merchant, pay
#                                   channel and products) and the payment-service stand-in (with a
#                                   month of trial trades), prints the trial account and starts
#                                   BrisqPayClient on this display
#   scripts/run.sh --offscreen      the same session without a display, scripted: the console logs in
#                                   with the trial account, runs its start-up job, opens the main
#                                   window and the merchant window, starts the payment service for
#                                   the trial merchant, waits for two status polls, stops it and
#                                   exits; a picture of every window it passes is written to
#                                   build/default/trial/shots/
#   scripts/run.sh --real-data      use this user's own data folder instead of the trial folder
# The trial data folder is build/default/trial/ (its HOME and XDG folders); remove it to start over.
# SMS codes the stand-in would send (registration, login by code) are printed as they are asked for.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

offscreen=0
real_data=0
while [ $# -gt 0 ]; do
    case "$1" in
    --offscreen) offscreen=1 ;;
    --real-data) real_data=1 ;;
    *)
        echo "usage: $0 [--offscreen] [--real-data]" >&2
        exit 2
        ;;
    esac
    shift
done

bash scripts/install-deps.sh
cmake --preset default >/dev/null
targets=(BrisqPayClient BrisqPayService brisq-standin-operator brisq-trial-seed)
if [ "$offscreen" = 1 ]; then
    targets+=(brisq-trial-session)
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
# The scripted session follows the service's requests in its journal.
service_journal="$logs/service-journal.txt"
if [ "$offscreen" = 1 ]; then
    : >"$service_journal"
    printf '%s\n' "journal=$service_journal" >>"$control_file"
fi
"$program_folder/BrisqPayService" /execute -ip=127.0.0.1 -port="$service_port" -control="$control_file" \
    "${service_options[@]}" >"$logs/service.log" 2>&1 &
service_pid=$!
# The console may end this copy to start its own (it ends the service programs of its folder): that
# end is expected, so the shell does not report it as a job killed; the summary tells it instead.
disown "$service_pid"
sleep 0.5
if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "the payment-service stand-in did not start (port $service_port taken?):" >&2
    cat "$logs/service.log" >&2
    exit 1
fi
# Says whether the console replaced the stand-in started here with its own copy.
report_service() {
    if ! kill -0 "$service_pid" 2>/dev/null; then
        echo "The console replaced the payment-service stand-in started here with its own copy" \
            "(with the same options)."
    fi
}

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
    report_service
    exit 0
fi

# Offscreen: the same session, scripted through the console's windows, with their pictures.
shots="$trial/shots"
rm -rf "$shots"
mkdir -p "$shots"
set +e
timeout --signal=TERM --kill-after=10 300 "$build/tests/session/brisq-trial-session" --mobile "$mobile" \
    --password "$password" --operator-log "$operator_log" --service-journal "$service_journal" \
    --shots "$shots" >"$logs/session.log" 2>&1
code=$?
set -e
sed -n 's/^step /  done: /p' "$logs/session.log"
report_service
if [ "$code" != 0 ]; then
    echo "The scripted session did not complete (exit code $code, log: $logs/session.log):" >&2
    grep '^failed: ' "$logs/session.log" >&2 || tail -n 20 "$logs/session.log" >&2
    exit 1
fi
echo "The scripted session completed; $(sed -n 's/^console //p' "$logs/session.log")."
echo "Pictures of the windows it passed:"
ls -1 "$shots"/*.png | sed 's/^/  /'
