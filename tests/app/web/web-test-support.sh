# Sourced by the web end-to-end tests, with their arguments: the vek program, the vek-cgi program,
# the gateway's assets folder and the fixture base. Serves the base as scripts/web-gateway.sh does
# (exit 77, skipped, when lighttpd or curl is missing; "0 passed, 1 failed" when it does not start),
# removes everything at exit, and gives the checks: curl with a cookie jar is the browser.
vek=$1 gateway=$2 assets=$3 fixture=$4

. "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/web-gateway.sh"
if ! web_gateway_have_lighttpd || ! command -v curl >/dev/null 2>&1; then
    echo "lighttpd or curl is not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
cleanup() {
    web_gateway_stop
    rm -rf "$work"
}
trap cleanup EXIT

if ! web_gateway_start "$vek" "$gateway" "$assets" "$fixture" "$work"; then
    echo "0 passed, 1 failed"
    exit 1
fi
site=$webSite
jar="$work/jar"
passed=0
failed=0
check() {  # name, then the command that must succeed
    name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
    fi
}
has() { grep -Fq -- "$2" "$1"; }  # fixed text: link codes hold "*" and "+"
lacks() { ! grep -Fq -- "$2" "$1"; }
get() { curl -s -S -D "$work/headers" -c "$jar" -b "$jar" "$site?$1" -o "$work/page"; }
# The link code of a file name of ASCII characters, as links name a base: the name's hash over its
# upper-cased characters modulo 16777213, in 4 symbols of 6 bits, the lowest first.
link_code() {
    perl -e 'my $m = 16777213; my @c = map { ord uc } split //, $ARGV[0]; my $h = (shift @c) % $m;
             $h = ((($h << 8) & 0x7fffff00) ^ $_) % $m for @c;
             my $a = join "", "0".."9", "A".."Z", "a".."z", "*", "-";
             print join "", map { substr($a, ($h >> (6 * $_)) & 63, 1) } 0..3;' "$1"
}
# The code path of the menu entry of a kind ("cards", "templates") and a name on the page last got.
menu_path() { grep -o "$1=[^\"]*\"[^<]*<img[^>]*>$2" "$work/page" | head -n 1 | sed 's/".*//' | cut -d= -f2; }
