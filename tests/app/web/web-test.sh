# Sourced by the web end-to-end tests, after scripts/web-gateway.sh: what every one of them does.
#
#   web_test_setup
#       Exits 77 (skipped) when lighttpd or curl is missing; otherwise makes the empty folder $work,
#       removed with the served processes when the test ends.
#   web_test_serve VEK VEK_CGI ASSETS BASE
#       Serves the base (web_gateway_start); exits with "0 passed, 1 failed" when that fails.
#   check NAME COMMAND...   counts and prints whether the command succeeds
#   web_test_end            prints "N passed, N failed" and answers whether none failed
#   has FILE TEXT, lacks FILE TEXT   whether the file holds the fixed text (link codes hold "*", "+")
#   web_login SITE JAR ASKED NAME PASSWORD OUT
#       Fetches the page ASKED (a query) with the cookies of JAR, which shows the login form, and posts
#       the form with its token, its base and the asked page, NAME and PASSWORD (sent as they stand, so
#       that a test may put escapes such as %00 in them). The answer goes to OUT, its headers to
#       OUT.headers; the cookies JAR holds afterwards are the browser's.
passed=0
failed=0

web_test_cleanup() {
    web_gateway_stop
    rm -rf "$work"
}

web_test_setup() {
    if ! web_gateway_have_lighttpd || ! command -v curl >/dev/null 2>&1; then
        echo "lighttpd or curl is not installed: skipped"
        exit 77
    fi
    work=$(mktemp -d)
    trap web_test_cleanup EXIT
}

web_test_serve() {
    if ! web_gateway_start "$1" "$2" "$3" "$4" "$work"; then
        echo "0 passed, 1 failed"
        exit 1
    fi
}

check() {
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
    fi
}

web_test_end() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

has() { grep -Fq -- "$2" "$1"; }
lacks() { ! grep -Fq -- "$2" "$1"; }

web_login() {
    local site=$1 jar=$2 asked=$3 name=$4 password=$5 out=$6 form token base
    form=$(curl -s -c "$jar" -b "$jar" "$site?$asked")
    token=$(printf '%s' "$form" | grep -o 'name="token" value="[0-9a-f]*"' | head -n 1 | sed 's/.*value="//; s/"$//')
    base=$(printf '%s' "$form" | grep -o 'name="base" value="[^"]*"' | head -n 1 | sed 's/.*value="//; s/"$//')
    curl -s -S -D "$out.headers" -c "$jar" -b "$jar" --data "username=$name&password=$password&action=Login" \
        --data-urlencode "base=$base" --data-urlencode "return=$asked" --data "token=$token" "$site" -o "$out"
}
