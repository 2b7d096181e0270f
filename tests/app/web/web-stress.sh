#!/usr/bin/env bash
# The web service under load while the program works: vek serves a base (its web users removed, so
# that every page is served) whose file is rewritten on disk all the time, so that the program's idle
# work reads it again, while vek-web-stress asks for every page on several connections. Run headless
# and, when xvfb-run is installed, as the desktop program too. Passes when every request was answered,
# the program is still running at the end and its log holds no sanitizer report.
# Arguments: the vek program, the vek-web-stress driver, the fixture base; seconds per run (default 15).
set -u
vek=$1 driver=$2 fixture=$3 seconds=${4:-15}

. "$(dirname "$0")/../../../scripts/web-gateway.sh"

work=$(mktemp -d)
vekPid="" launcherPid=""
stop_program() {
    [ -n "$vekPid" ] && kill "$vekPid" 2>/dev/null
    [ -n "$launcherPid" ] && wait "$launcherPid" 2>/dev/null
    vekPid="" launcherPid=""
}
cleanup() {
    stop_program
    rm -rf "$work"
}
trap cleanup EXIT

failed=0
# run NAME LAUNCHER...: one run of the program, started by the launcher words with the base's copy
# after them. The program writes its own process id first (the launcher may be a process of its own).
run() {
    local name=$1 port copy secret tries before=$failed
    shift
    mkdir -p "$work/$name/home" "$work/$name/open"
    # Without its web users every page of the base is served to anyone.
    perl -0777 -pe 's/##WebUsers(\r\n|\r|\n).*?(\r\n|\r|\n)(?=##)//s' "$fixture" > "$work/$name/base.vkx"
    port=$(web_gateway_free_port)
    copy=open/$(web_gateway_serving_copy "$work/$name/base.vkx" "$work/$name/open" "$port")
    # The program makes the secret it shares with the gateway there; the driver proves its requests with it.
    secret="$work/$name/secret/web-gateway-secret"
    HOME="$work/$name/home" XDG_CONFIG_HOME="" VEK_SECRET_FILE="$secret" PID_FILE="$work/$name/pid" \
        "$@" "$work/$name/$copy" \
        > "$work/$name/vek.log" 2>&1 &
    launcherPid=$!
    tries=0
    until [ -s "$work/$name/pid" ] && web_gateway_listening "$port"; do
        tries=$((tries + 1))
        if [ $tries -gt 300 ] || ! kill -0 "$launcherPid" 2>/dev/null; then
            echo "FAILED: $name: the service did not start"
            cat "$work/$name/vek.log"
            failed=$((failed + 1))
            vekPid=$(cat "$work/$name/pid" 2>/dev/null)
            stop_program
            return
        fi
        sleep 0.1
    done
    vekPid=$(cat "$work/$name/pid")
    if ! VEK_SECRET_FILE="$secret" "$driver" "$port" "$seconds" 4 "$work/$name/$copy"; then
        echo "FAILED: $name: requests went unanswered"
        failed=$((failed + 1))
    fi
    if ! kill -0 "$vekPid" 2>/dev/null; then
        echo "FAILED: $name: the program ended"
        failed=$((failed + 1))
    fi
    stop_program
    if grep -Eq 'Sanitizer|runtime error' "$work/$name/vek.log"; then
        echo "FAILED: $name: a sanitizer report"
        failed=$((failed + 1))
    fi
    [ $failed -eq $before ] || cat "$work/$name/vek.log"
    echo "ran: $name"
}

starter='echo $$ > "$PID_FILE"; exec "$0" "$@"'
run headless sh -c "$starter" "$vek" --headless
if command -v xvfb-run >/dev/null 2>&1; then
    run desktop xvfb-run -a sh -c "$starter" "$vek"
fi
echo "$failed failed"
[ $failed -eq 0 ]
