# Sourced, not run: serves a base on the web on loopback, the way the web end-to-end test and
# scripts/run both do it. A copy of the base (named as the base) whose "##Commands" section starts the
# web service is opened by `vek --headless`; lighttpd runs the gateway vek-cgi under CGI beside our own
# stylesheet and images. The program makes the secret it shares with the gateway in WORK/secret (only
# its owner may read it); both processes run as this user, so the gateway reads the same file.
#
#   web_gateway_start VEK VEK_CGI ASSETS BASE WORK
#       WORK is an empty folder that the run may fill. Sets webServicePort, webPort, webVekPid,
#       webServerPid, webSite (the gateway's address) and webSecretFile. Returns 1, having printed the logs, when
#       lighttpd is missing or either side does not listen within 30 s.
#   web_gateway_serving_copy BASE WORK PORT
#       The copy of the base alone (see below), for a run of vek without the web server.
#   web_gateway_stop
#       Ends both processes (only those the start made).
#   web_gateway_lighttpd_config WORK PORT SERVICE_PORT SECRET_FILE
#       Prints the web server's configuration: serves WORK/www on loopback at PORT, the gateway
#       WORK/www/vek.cgi under CGI reaching the service at SERVICE_PORT. The load benchmark runs it too.

web_gateway_have_lighttpd() {
    command -v lighttpd >/dev/null 2>&1 || PATH=$PATH:/usr/sbin
    command -v lighttpd >/dev/null 2>&1
}

# A port nobody listens on (the shell's /dev/tcp connects only where someone does), below the system's
# ephemeral ports, which other connections may hold at any moment.
web_gateway_free_port() {
    local lowest p
    lowest=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
    [ "$lowest" -gt 12000 ] || lowest=32768
    while :; do
        p=$(( 10000 + $(od -An -N2 -tu2 /dev/urandom) % (lowest - 10000) ))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
            echo "$p"
            return
        fi
    done
}

# web_gateway_serving_copy BASE WORK PORT: writes into WORK a copy of the base, named as the base, whose
# "##Commands" start the web service on the port; prints the copy's name.
web_gateway_serving_copy() {
    local name
    name=$(basename "$1")
    # The commands go before "##End" in the base's own line ends (CR, LF or CR LF).
    WEB_GATEWAY_PORT=$3 perl -0777 -pe \
        's/(\r\n|\r|\n)##End(\r\n|\r|\n)?\z/$1##Commands$1webvekserver -start -port $ENV{WEB_GATEWAY_PORT}$1$1##End$1/' \
        "$1" > "$2/$name"
    echo "$name"
}

web_gateway_lighttpd_config() {
    local work=$1 port=$2 servicePort=$3 secretFile=$4
    cat <<EOF
server.document-root = "$work/www"
server.bind = "127.0.0.1"
server.port = $port
server.errorlog = "$work/lighttpd.log"
server.modules = ("mod_cgi", "mod_setenv")
cgi.assign = (".cgi" => "")
setenv.add-environment = ("VEK_PORT" => "$servicePort", "VEK_SECRET_FILE" => "$secretFile")
mimetype.assign = (".css" => "text/css", ".gif" => "image/gif", ".ico" => "image/x-icon")
# The largest body the gateway takes is a login form's post of a few hundred bytes (it refuses more
# than 4 KB): a request announcing more than 8 KB is refused before its body is read, where a 200 MB
# post was read whole before the gateway refused it.
server.max-request-size = 8
# A connection whose bytes stop coming for 10 s (60 by default) is closed, and one that takes no
# answer for 30 s (360).
server.max-read-idle = 10
server.max-write-idle = 30
server.max-keep-alive-idle = 5
# Room for many connections at once: one that sends its header a line a second keeps its place as
# long as its header is not full (8 KB), and with a third of 4096 descriptors (the defaults) 1,500 of
# them kept a person's connection from being taken; with room for 4,096, 4,200 from one address did.
# Each costs little while it reads; one that runs the gateway costs a process until the service
# answers it, which it does at once when it has no room for the request. lighttpd has no bound on
# what one address holds open while it sends its header: that bound belongs in front of it (a
# firewall's limit of connections per source address); here, as many as the descriptors allow.
server.max-fds = 16384
server.max-connections = 8192
EOF
}

web_gateway_listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

web_gateway_start() {
    local vek=$1 gateway=$2 assets=$3 base=$4 work=$5 tries name
    webVekPid="" webServerPid=""
    web_gateway_have_lighttpd || { echo "lighttpd is not installed"; return 1; }
    webServicePort=$(web_gateway_free_port)
    webPort=$(web_gateway_free_port)
    while [ "$webPort" = "$webServicePort" ]; do webPort=$(web_gateway_free_port); done

    name=$(web_gateway_serving_copy "$base" "$work" "$webServicePort")
    mkdir -p "$work/home" "$work/www"
    webSecretFile="$work/secret/web-gateway-secret"
    HOME="$work/home" XDG_CONFIG_HOME="" VEK_SECRET_FILE="$webSecretFile" "$vek" --headless "$work/$name" \
        > "$work/vek.log" 2>&1 &
    webVekPid=$!

    cp "$assets/vek.css" "$work/www/"
    cp -r "$assets/images" "$work/www/"
    ln -s "$gateway" "$work/www/vek.cgi"
    web_gateway_lighttpd_config "$work" "$webPort" "$webServicePort" "$webSecretFile" > "$work/lighttpd.conf"
    lighttpd -D -f "$work/lighttpd.conf" > "$work/lighttpd.out" 2>&1 &
    webServerPid=$!
    webSite="http://127.0.0.1:$webPort/vek.cgi"

    tries=0
    until web_gateway_listening "$webServicePort" && web_gateway_listening "$webPort"; do
        tries=$((tries + 1))
        if [ $tries -gt 300 ] || ! kill -0 "$webVekPid" 2>/dev/null || ! kill -0 "$webServerPid" 2>/dev/null; then
            echo "the service or the web server did not start"
            cat "$work/vek.log" "$work/lighttpd.out" "$work/lighttpd.log" 2>/dev/null
            return 1
        fi
        sleep 0.1
    done
}

web_gateway_stop() {
    # Safe under `set -e`: either process may have ended already (Ctrl+C reaches the whole process
    # group), and a failed kill or the status of a killed process must not cut the caller's clean-up.
    local pid
    for pid in "${webServerPid:-}" "${webVekPid:-}"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done
    for pid in "${webServerPid:-}" "${webVekPid:-}"; do
        if [ -n "$pid" ]; then wait "$pid" 2>/dev/null || true; fi
    done
    webServerPid="" webVekPid=""
    return 0
}
