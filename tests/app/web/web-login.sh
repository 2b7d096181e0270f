# Sourced by the web end-to-end tests after web-test-support.sh: logging in the way a browser does.
#
#   web_login JAR ASKED NAME PASSWORD OUT
#       Fetches the page ASKED (a query) with the cookies of JAR, which shows the login form, and posts
#       the form with its token, its base and the asked page, NAME and PASSWORD (sent as they stand, so
#       that a test may put escapes such as %00 in them). The answer goes to OUT, its headers to
#       OUT.headers; the cookies JAR holds afterwards are the browser's.
web_login() {
    local jar=$1 asked=$2 name=$3 password=$4 out=$5 form token base
    form=$(curl -s -c "$jar" -b "$jar" "$site?$asked")
    token=$(printf '%s' "$form" | grep -o 'name="token" value="[0-9a-f]*"' | head -n 1 | sed 's/.*value="//; s/"$//')
    base=$(printf '%s' "$form" | grep -o 'name="base" value="[^"]*"' | head -n 1 | sed 's/.*value="//; s/"$//')
    curl -s -S -D "$out.headers" -c "$jar" -b "$jar" --data "username=$name&password=$password&action=Login" \
        --data-urlencode "base=$base" --data-urlencode "return=$asked" --data "token=$token" "$site" -o "$out"
}
