# Sourced by the web end-to-end tests after web-test-support.sh: logging in the way a browser does.
#
#   web_login JAR ASKED NAME PASSWORD OUT
#       Fetches the page ASKED (a query) with the cookies of JAR, which shows the login form, and posts
#       the form with its token, its base and the asked page, NAME and PASSWORD (sent as they stand, so
#       that a test may put escapes such as %00 in them). The answer goes to OUT, its headers to
#       OUT.headers; the cookies JAR holds afterwards are the browser's.
#
#   web_logout JAR CODE OUT
#       Fetches the menu of the base CODE with the cookies of JAR and posts its logout form, token and
#       all, as the browser does when its button is pressed. The answer goes to OUT.
#
#   form_field PAGE NAME
#       The value of the first hidden field NAME in the text PAGE.
form_field() { printf '%s' "$1" | grep -o "name=\"$2\" value=\"[^\"]*\"" | head -n 1 | sed 's/.*value="//; s/"$//'; }

web_login() {
    local jar=$1 asked=$2 name=$3 password=$4 out=$5 form token base
    form=$(curl -s -c "$jar" -b "$jar" "$site?$asked")
    token=$(form_field "$form" token)
    base=$(form_field "$form" base)
    curl -s -S -D "$out.headers" -c "$jar" -b "$jar" --data "username=$name&password=$password&action=Login" \
        --data-urlencode "base=$base" --data-urlencode "return=$asked" --data "token=$token" "$site" -o "$out"
}

web_logout() {
    local jar=$1 code=$2 out=$3 token
    token=$(form_field "$(curl -s -c "$jar" -b "$jar" "$site?templates=$code")" token)
    curl -s -S -c "$jar" -b "$jar" --data "logout=$code&token=$token" "$site" -o "$out"
}
