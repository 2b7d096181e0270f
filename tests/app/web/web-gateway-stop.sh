#!/usr/bin/env bash
# web_gateway_stop under `set -e`, as scripts/run calls it from its clean-up: a web server that has
# ended already (Ctrl+C reaches the whole process group) must not cut the clean-up short, and the
# process still running is ended. Guards against the clean-up stopping at the failed kill and leaving
# the run's temporary folder behind.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/web-gateway.sh"

sleep 60 &
webServerPid=$!
kill "$webServerPid"
wait "$webServerPid" 2>/dev/null || true
sleep 60 &
webVekPid=$!
running=$webVekPid

web_gateway_stop
if kill -0 "$running" 2>/dev/null; then
    echo "FAILED: the running process was not ended"
    kill "$running"
    exit 1
fi
if [ -n "$webServerPid$webVekPid" ]; then
    echo "FAILED: the process ids are kept"
    exit 1
fi
web_gateway_stop
echo "ok: web_gateway_stop ends what runs and passes over what has ended, under set -e"
