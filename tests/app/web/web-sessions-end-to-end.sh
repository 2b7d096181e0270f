#!/usr/bin/env bash
# The web logins end to end, as web-end-to-end.sh serves the base (lighttpd on loopback running the
# gateway vek-cgi under CGI, curl with a cookie jar as the browser, headless Chromium for one page):
# a planted session id never becomes a logged-in one, forms need their tokens, guessing is slowed but
# keeps no user out of the browser she logged in with before, cut or empty passwords never log in,
# only the gateway with the shared secret is answered, and the cookie and the headers hold where a
# browser needs them to.
# Prints "N passed, N failed"; exits 77 (skipped) when lighttpd or curl is missing.
# Arguments: the vek program, the vek-cgi program, the gateway's assets folder, the fixture base.
set -u
# The shop with one more web user, dora, who has no password: served from a copy, which the service
# has read by the time it listens.
shop=$(mktemp -d)
trap 'rm -rf "$shop"' EXIT
perl -pe 's/^(U\tbertil\t)/U\tdora\t\n$1/' "$4" > "$shop/web-shop.vkx"
set -- "$1" "$2" "$3" "$shop/web-shop.vkx"
. "$(dirname "$0")/web-test-support.sh"
. "$(dirname "$0")/web-login.sh"
rm -rf "$shop"

cookie() { grep -Eio '^Set-Cookie: vekid=[0-9a-f]{32}' "$1" | tail -n 1 | cut -d= -f2; }

curl -s -D "$work/menu.headers" "$site" -o "$work/menu"
code=$(link_code web-shop.vkx)
check "no other site may show the pages in a frame" \
    grep -qi "^Content-Security-Policy: frame-ancestors 'none'" "$work/menu.headers"
check "the cookie is not Secure over plain HTTP" lacks "$work/menu.headers" "Secure"

# Session fixation: the id an attacker planted in the browser is not the one that logs in.
planted=0123456789abcdef0123456789abcdef
printf '127.0.0.1\tFALSE\t/\tFALSE\t0\tvekid\t%s\n' "$planted" > "$jar"
web_login "$jar" "templates=$code" anna Secret "$work/login"
check "a login redirects to the asked page" has "$work/login" "url=/vek.cgi?templates=$code"
renewed=$(cookie "$work/login.headers")
check "a login gives the browser a new session id" test -n "$renewed" -a "$renewed" != "$planted"
curl -s -b "vekid=$planted" "$site?templates=$code" -o "$work/planted"
check "the planted id is not logged in" has "$work/planted" 'name="loginform"'
curl -s -b "$jar" "$site?templates=$code" -o "$work/page"
check "the browser's new id is logged in" has "$work/page" ">Top cards</a>"

# Logout only by the page's own form: a link from anywhere does nothing.
curl -s -b "$jar" "$site?logout=$code" -o /dev/null
curl -s -b "$jar" "$site?templates=$code" -o "$work/page"
check "a logout link without the token logs nobody out" has "$work/page" ">Top cards</a>"
check "the page logs out by a posted form" has "$work/page" '<form class="logout"'

# A login posted from another site's page carries no token.
curl -s -c "$work/other" -b "$work/other" "$site?templates=$code" -o /dev/null
curl -s -c "$work/other" -b "$work/other" --data "username=anna&password=Secret&base=$code&action=Login" \
    "$site" -o "$work/page"
check "a login without the form's token is refused" has "$work/page" "The login form has expired."
curl -s -b "$work/other" "$site?templates=$code" -o "$work/page"
check "a login without the token logs nothing in" has "$work/page" 'name="loginform"'

# Cut and empty passwords, checked and refused: the first failures from this address, which cost no
# wait yet.
for attempt in "anna Secret%00" "anna%00 Secret" "dora "; do
    set -- $attempt
    web_login "$work/cut-$1" "templates=$code" "$1" "${2:-}" "$work/cut-page"
    check "the login of \"$attempt\" is refused as wrong" has "$work/cut-page" "The user name or the password is not right."
done

# Guessing from one address soon meets a wait, in which nothing is checked. The wait doubles with each
# failure counted, so however slowly the guesses come, one of them meets it.
guessJar="$work/guess"
: > "$work/guesses"
for guess in 1 2 3 4 5 6 7 8 9 10 11 12; do
    web_login "$guessJar" "templates=$code" bertil "guess$guess" "$work/guess-page"
    cat "$work/guess-page" >> "$work/guesses"
    has "$work/guess-page" "Too many failed logins." && break
done
check "guessing from one address meets the wait" has "$work/guesses" "Too many failed logins."

# Guesses at a name keep its user out of no browser that logged in as that user before: the login
# left a signed device mark in it, which its next login brings, after a logout too.
check "a login leaves a device mark in the browser" grep -Eqi \
    '^Set-Cookie: vekmark=[0-9a-f]{32}\.[0-9a-f]{64}; Path=/vek.cgi; Max-Age=[0-9]+; HttpOnly; SameSite=Strict' \
    "$work/login.headers"
: > "$work/stranger-guesses"
for guess in 1 2 3 4 5 6 7 8 9 10 11 12; do
    web_login "$work/stranger" "templates=$code" anna "guess$guess" "$work/guess-page"
    cat "$work/guess-page" >> "$work/stranger-guesses"
    has "$work/guess-page" "Too many failed logins." && break
done
check "a stranger's guesses at anna meet the wait" has "$work/stranger-guesses" "Too many failed logins."
web_logout "$jar" "$code" /dev/null
web_login "$jar" "templates=$code" anna Secret "$work/own-login"
check "anna logs in at once in her own browser" has "$work/own-login" "http-equiv=refresh"

# Only the gateway that knows the secret is answered: a local process with its own secret (or none)
# that names a single-sign-on user gets no page.
cgi() {  # secret file, then more NAME=VALUE settings; the gateway's whole answer on stdout
    local secret=$1
    shift
    env -i PATH="$PATH" REQUEST_METHOD=GET QUERY_STRING="templates=$code" SCRIPT_NAME=/vek.cgi \
        VEK_PORT="$webServicePort" VEK_SECRET_FILE="$secret" "$@" "$gateway"
}
mkdir -p "$work/poser"
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$work/poser/secret"
chmod 600 "$work/poser/secret"
cgi "$work/poser/secret" VEK_SSO_VARIABLE=REMOTE_USER REMOTE_USER=anna > "$work/poser/page"
check "a process without the program's secret gets no page" has "$work/poser/page" "did not come from the gateway"
check "a process without the program's secret sees nothing of the base" lacks "$work/poser/page" "Top cards"
cgi "$webSecretFile" HTTPS=on > "$work/https"
check "under HTTPS the cookie is Secure" grep -Eqi '^Set-Cookie: vekid=[0-9a-f]{32}; .*; Secure' "$work/https"
chmod 644 "$work/poser/secret"
cgi "$work/poser/secret" > "$work/poser/exposed"
check "the gateway refuses a secret others can read" has "$work/poser/exposed" "VEK_SECRET_FILE"

# A browser gets the login form with its token, under the frame policy.
if command -v chromium >/dev/null 2>&1; then
    timeout 120 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/chromium" \
        --dump-dom "$site?templates=$code" > "$work/dom.html" 2> "$work/chromium.log"
    check "headless Chromium shows the login form with its token" grep -Eq 'name="token" value="[0-9a-f]{64}"' \
        "$work/dom.html"
else
    echo "chromium is not installed: the browser's view of the login form is skipped"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
