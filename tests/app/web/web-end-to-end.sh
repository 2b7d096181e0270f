#!/usr/bin/env bash
# The web service end to end: vek headless serves a base whose commands start the service on a loopback
# port; lighttpd on loopback runs the gateway vek-cgi under CGI; curl with a cookie jar is the browser.
# Prints "N passed, N failed"; exits 77 (skipped) when lighttpd or curl is missing.
#
# The serving is set up by scripts/web-gateway.sh, which scripts/run uses too.
# Arguments: the vek program, the vek-cgi program, the gateway's assets folder, the fixture base.
set -u
. "$(dirname "$0")/web-test-support.sh"
. "$(dirname "$0")/web-login.sh"

get ""
check "before its login the menu page does not list the protected base" lacks "$work/page" "shop.vkx"
check "the gateway sets an HttpOnly SameSite=Lax cookie of 128 bits for its own path" \
    grep -Eqi '^Set-Cookie: vekid=[0-9a-f]{32}; Path=/vek.cgi; HttpOnly; SameSite=Lax' "$work/headers"
check "a plain HTTP cookie is not Secure" lacks "$work/headers" "Secure"
# Behind a TLS proxy, which says so in X-Forwarded-Proto, the cookie is Secure.
curl -s -S -D "$work/proxied" -H "X-Forwarded-Proto: https" "$site" -o /dev/null
check "behind a TLS proxy the cookie is Secure" grep -Eqi '^Set-Cookie: vekid=.*; Secure' "$work/proxied"
# A login in the address is refused before it reaches the program, its password checked or not.
curl -s -S -D "$work/getlogin" "$site?username=anna&password=Secret&base=x" -o "$work/page"
check "a login sent in the address is refused" grep -Eqi '^Status: 405|^HTTP/[0-9.]+ 405' "$work/getlogin"
code=$(link_code web-shop.vkx)
check "the base has a link code" test -n "$code"

get "templates=$code"
check "the base's menu shows the login form" has "$work/page" 'name="loginform"'

web_login "$jar" "templates=$code" anna secret "$work/page"
check "after a wrong password the login form shows again" has "$work/page" 'name="loginform"'

web_login "$jar" "templates=$code" anna Secret "$work/page"
check "the right password redirects" has "$work/page" "http-equiv=refresh content=\"0; url=/vek.cgi?templates=$code\""
get "templates=$code"
check "logged in, the menu shows the templates" has "$work/page" ">Top cards</a>"
check "logged in, no login form" lacks "$work/page" 'loginform'
# The language chosen on the page (SE): the menu, the cards template's page and a card page in Swedish.
get "templates=$code&lang=SE"
check "with the language SE the menu speaks Swedish" has "$work/page" '>Logga ut<'
get "card=$code:240105-1&lang=SE"
check "with the language SE a card page speaks Swedish" has "$work/page" ">Transaktionstext<"
get "templates=$code&lang=US"
check "with the language US the menu speaks English again" has "$work/page" '>Log out<'
get "baseinfo=$code"
check "the base-info page shows the base's figures" has "$work/page" '<td class="cardinfo">1'

get "card=$code:240105-1"
holds_card() { has "$1" "<!-- card data -->" && has "$1" ">Sale</td>" && has "$1" "1910 Cash</td>"; }
check "a card page holds the card" holds_card "$work/page"
check "a card page is an ordinary page" grep -Eqi '^HTTP/[0-9.]+ 200' "$work/headers"
# An address that names no card is not found, through the web server as at the service.
get "card=$code"
check "a card address without a key is not found" grep -Eqi '^HTTP/[0-9.]+ 404' "$work/headers"
check "a card address without a key gets its page" has "$work/page" "Unable to show the card"
get "card=$code:990101-1"
check "a card address of a missing card is not found" grep -Eqi '^HTTP/[0-9.]+ 404' "$work/headers"
get "templates=ZZZZ"
check "the menu of a missing base is not found" grep -Eqi '^HTTP/[0-9.]+ 404' "$work/headers"
get "templates=$code:zzzz"
check "the menu of a missing template is not found" grep -Eqi '^HTTP/[0-9.]+ 404' "$work/headers"

curl -s -b "vekid=0123456789abcdef0123456789abcdef" "$site?templates=$code" -o "$work/forged"
check "a forged cookie gets nothing of the base" lacks "$work/forged" ">Top cards</a>"
curl -s -D "$work/forged-headers" -b "vekid=../../etc" "$site?templates=$code" -o "$work/forged"
check "a malformed cookie is replaced by a new id" grep -Eqi '^Set-Cookie: vekid=[0-9a-f]{32}' "$work/forged-headers"
check "a malformed cookie gets the login form" has "$work/forged" 'name="loginform"'

# The cards analysis page of "Top cards": its table and its card links.
cardsPath=$(menu_path cards "Top cards")
check "the menu links the cards template" test -n "$cardsPath"
get "cards=$cardsPath"
# The page as the browser got it, its stylesheet and images taken from the web server.
sed "s|<head>|<head><base href=\"http://127.0.0.1:$webPort/\">|" "$work/page" > "$work/cards.html"
check "the cards page holds the analysis table" has "$work/page" '<!-- analysis data -->'
check "the cards page shows the card's title" has "$work/page" 'Cash sale'
check "the cards page links its cards" has "$work/page" "card=$code:240105-001\">"
check "the cards page has no login form" lacks "$work/page" 'loginform'
check "the cards page lists every line of the card" has "$work/page" '1910 Cash'
check "the cards page writes the card's notes" has "$work/page" '<p class="notes">Counted &lt;twice&gt;'
check "the cards page writes the card's signatures" has "$work/page" 'ABC</td></tr>'
get "cards=$cardsPath&lang=SE"
check "with the language SE the cards page speaks Swedish" has "$work/page" 'Transaktionstext'
get "cards=$cardsPath&lang=US"

# The component functions page of "Top functions": its table, drill links on its value cells that
# keep the page's query percent-encoded, and the first of them followed to the lines behind the cell.
functionsPath=$(menu_path cfunc "Top functions")
check "the menu links the component functions template" test -n "$functionsPath"
get "cfunc=$functionsPath"
check "the component functions page holds the analysis table" has "$work/page" '<!-- analysis data -->'
check "the component functions page shows the account" has "$work/page" '1910 Cash'
drill=$(grep -o '<a class="data" href="[^"]*"' "$work/page" | head -n 1 | sed 's/.*href="//; s/"$//; s/&amp;/\&/g')
check "the component functions page has drill links" test -n "$drill"
check "a drill link keeps the page's template and adds the drill" \
    grep -Fq "cfunc=$functionsPath&drill=" <<<"$drill"
get "${drill#*\?}"
check "the followed drill link shows the lines behind the cell" has "$work/page" '<!-- analysis data -->'
check "the lines behind the cell are the account's" has "$work/page" '1910 Cash'

# The time functions page of "Top months": January's sales cell links to the analysis behind it, the
# drill naming the row and the range of its cards (escaped in the page); the link followed shows
# January's sale; the months without sales carry no link.
get "templates=$code"
monthsPath=$(menu_path tfunc "Top months")
check "the menu links the time functions template" test -n "$monthsPath"
get "tfunc=$monthsPath"
check "the time functions page holds the analysis table" has "$work/page" '<!-- analysis data -->'
# Kept for the browser, with a script that counts the table's cells whose text does not fit them.
sed -e "s|<head>|<head><base href=\"http://127.0.0.1:$webPort/\">|" \
    -e 's|</body>|<script>var cells = document.querySelectorAll("td"), cut = 0; cells.forEach(function (c) { if (c.scrollWidth > c.clientWidth + 1) cut++; }); document.body.setAttribute("data-cells", cells.length); document.body.setAttribute("data-cut", cut)</script></body>|' \
    "$work/page" > "$work/months.html"
check "the time functions page escapes the row's label" has "$work/page" 'Sales &lt;b&gt;&amp;amp;&lt;/b&gt; more'
monthDrills=$(grep -o '<a class="data" href="[^"]*"' "$work/page" | sed 's/.*href="//; s/"$//')
check "only January's cell carries a drill link" test "$(grep -c . <<<"$monthDrills")" = 1
check "the drill link is escaped in the page" grep -Fq "tfunc=$monthsPath&amp;drill=" <<<"$monthDrills"
monthDrill=$(sed 's/&amp;/\&/g' <<<"$monthDrills")
check "the drill names the row's code and a range of card keys" \
    grep -Eq '&drill=[0-9A-Za-z*-]+:[0-9A-Za-z*-]{3,}(_[0-9A-Za-z*-]{3,})?$' <<<"$monthDrill"
get "${monthDrill#*\?}"
check "the followed drill link shows an analysis" has "$work/page" '<!-- analysis data -->'
check "the analysis behind January's cell holds its sale" has "$work/page" '>Sale</td>'

# A user tied to a subset sees the lines of that subset only.
subsetJar="$work/subset-jar"
web_login "$subsetJar" "templates=$code" cecilia lines3 "$work/subset"
curl -s -c "$subsetJar" -b "$subsetJar" "$site?cards=$cardsPath" -o "$work/subset"
check "a user tied to a subset gets the cards table" has "$work/subset" '<!-- analysis data -->'
check "a user tied to a subset sees the subset's line" has "$work/subset" '>Sale</td>'
check "a user tied to a subset sees no line outside it" lacks "$work/subset" '1910 Cash'
# Cecilia has no drill right: her component functions page carries no drill links, and the drill
# Anna followed, asked by its address, is refused.
curl -s -c "$subsetJar" -b "$subsetJar" "$site?cfunc=$functionsPath" -o "$work/subset"
check "a user without the drill right gets the component functions table" has "$work/subset" '<!-- analysis data -->'
check "a user without the drill right gets no drill links" lacks "$work/subset" 'drill='
curl -s -c "$subsetJar" -b "$subsetJar" "$site?${drill#*\?}" -o "$work/subset"
check "a user without the drill right is refused the drill" has "$work/subset" 'Unable to show the drill-down'

# A user whose template pattern leaves the cards template out gets no cards page.
otherJar="$work/other-jar"
web_login "$otherJar" "templates=$code" bertil pass2 "$work/other"
curl -s -c "$otherJar" -b "$otherJar" "$site?cards=$cardsPath" -o "$work/other"
check "a user without the right to the template is logged in" lacks "$work/other" 'loginform'
check "a user without the right to the template gets no cards table" lacks "$work/other" '<!-- analysis data -->'

# A browser loads the logged-in cards page; its picture stays in the build tree.
if command -v chromium >/dev/null 2>&1; then
    shot="$PWD/web-cards-page.png"
    rm -f "$shot"
    timeout 120 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/chromium" \
        --window-size=1024,768 --screenshot="$shot" "file://$work/cards.html" > "$work/chromium.log" 2>&1
    check "headless Chromium renders the cards page to $shot" test -s "$shot"
    # In a window far too narrow for the table, every figure still shows whole: the page widens.
    timeout 120 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/chromium" \
        --window-size=320,480 --dump-dom "file://$work/months.html" > "$work/months-dom.html" 2>> "$work/chromium.log"
    check "the browser laid the time functions table out" grep -Eq 'data-cells="[1-9][0-9]*"' "$work/months-dom.html"
    check "no cell of the time functions table cuts its text" has "$work/months-dom.html" 'data-cut="0"'
else
    echo "chromium is not installed: the screenshot of the cards page is skipped"
fi

web_logout "$jar" "$code" "$work/page"
get "templates=$code"
check "after logout the pages ask for the login again" has "$work/page" 'name="loginform"'
get "cards=$cardsPath"
check "after logout the cards page asks for the login again" has "$work/page" 'name="loginform"'
check "after logout the cards page shows no table" lacks "$work/page" '<!-- analysis data -->'

status=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$webPort/vek.css")
check "the stylesheet is served beside the gateway" test "$status" = 200

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
