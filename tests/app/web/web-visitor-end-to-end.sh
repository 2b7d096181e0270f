#!/usr/bin/env bash
# What a visitor of the web service sees, end to end through lighttpd and the gateway vek-cgi: what a
# user without a right is never shown, what a protected base keeps to itself before its login, what
# the pages tell the visitor, and that headless Chromium lays them out as standard documents.
# Prints "N passed, N failed"; exits 77 (skipped) when lighttpd or curl is missing.
# Arguments: the vek program, the vek-cgi program, the gateway's assets folder, the fixture base.
set -u
. "$(dirname "$0")/web-test-support.sh"
. "$(dirname "$0")/web-login.sh"
code=$(link_code web-shop.vkx)

get ""
check "a page starts with its doctype" test "$(head -n 1 "$work/page")" = "<!DOCTYPE html>"
check "before its login a protected base is not listed" lacks "$work/page" "templates=$code"

web_login "$jar" "templates=$code" anna wrong "$work/page"
check "a wrong password is said so above the form" has "$work/page" "The user name or the password is not right."
get "templates=$code"
check "and only once" lacks "$work/page" "is not right"

web_login "$jar" "templates=$code" anna Secret "$work/page"
get "templates=$code"
check "after the login the right panel names the user" has "$work/page" "Logged in as <b>anna</b>"
check "the logout is a button that says so" has "$work/page" '<button type="submit">Log out</button>'
check "logged in, the protected base is listed" has "$work/page" "templates=$code\""
get "baseinfo=$code"
check "the base information names the file" has "$work/page" "shop.vkx"
check "the base information names no folder of the server" lacks "$work/page" "$work"

cardsPath=$(menu_path cards "Top cards")
get "cards=$cardsPath&page=5"
check "a page beyond the last shows the last" lacks "$work/page" "Page 5 /"
check "and its table" has "$work/page" "<!-- analysis data -->"
get "templates=$code"
reportsPath=$(menu_path templates Reports)
get "templates=$reportsPath"
salesPath=$(menu_path cards "Sales by card")
get "cards=$salesPath"
check "a template limited to account 3010 shows its line" has "$work/page" "3010 Sales"
get "cards=$salesPath&dim2=1910"
check "a query option cannot widen the template's lines" lacks "$work/page" "1910 Cash"
web_logout "$jar" "$code" "$work/page"
check "the logout says where the visitor is" has "$work/page" "You have logged out."

# bertil may see the reports, not the cards.
web_login "$jar" "templates=$code" bertil pass2 "$work/page"
get "card=$code:240105-001"
check "a card refused names nothing of the card" lacks "$work/page" "Cash sale"
get "cards=$salesPath"
check "without the cards right the cards page lists the cards" has "$work/page" "Cash sale"
check "but none of their lines" lacks "$work/page" ">Sale</td>"
check "nor their notes" lacks "$work/page" "Counted"
check "nor their signatures" lacks "$work/page" "ABC</td>"
check "nor links to the cards" lacks "$work/page" "card=$code"

# Headless Chromium: the page is a standard document (no quirks mode), its images from the server.
if command -v chromium >/dev/null 2>&1; then
    sed -e "s|<head>|<head><base href=\"http://127.0.0.1:$webPort/\">|" \
        -e 's|</body>|<script>document.body.setAttribute("data-mode", document.compatMode)</script></body>|' \
        "$work/page" > "$work/mode.html"
    timeout 120 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/chromium" \
        --dump-dom "file://$work/mode.html" > "$work/dom.html" 2> "$work/chromium.log"
    check "headless Chromium lays the page out in standards mode" has "$work/dom.html" 'data-mode="CSS1Compat"'
else
    echo "chromium is not installed: the layout mode is not checked"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
