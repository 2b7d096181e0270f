# Desktop scenarios of the analysis windows' pages at the size the windows open with: the export page,
# the level page and a time-functions selection row's page lie whole within the window, and a person
# uses their controls with the mouse. Sourced by scenarios.sh, whose helpers they use.

# "Accounts by cost centre" opened from the Analyses menu and calculated; its window id goes to comps.
comps=""
open_accounts_by_cost_centre_calculated() {
  local window
  open_accounts_by_cost_centre || return 1
  comps=$window
  keys Return  # Calculate, the default button
  sleep 1
}

# Points of the components window at 628 x 365: the outline's Export node, and on the export page the
# format popup (in the output group, right) and the Export... button under the content boxes.
readonly componentsExportNode="29 141" exportFormatPopup="540 97" exportPageButton="141 177"

# The export page of "Accounts by cost centre": its format set to HTML with the format popup, then the
# Export... button of the page writes the file, which holds the HTML table.
scenario_export_page_within_the_window() {
  local before dialog
  start || return 1
  open_accounts_by_cost_centre_calculated || return 1
  eval "$(xdotool getwindowgeometry --shell "$comps")"
  [ "$WIDTH" = 628 ] || fail "the window opened $WIDTH wide, not 628"
  click_in "$comps" "$componentsExportNode"
  "$shot" "$dir/export.png" 2>/dev/null
  choose_in_popup "$comps" "$exportFormatPopup" 1  # Text to HTML
  "$shot" "$dir/html.png" 2>/dev/null
  before=$(windows)
  click_in "$comps" "$exportPageButton"
  dialog=$(wait_new_window "$before") || { fail "the page's Export button asked nothing"; return 1; }
  activate "$dialog"
  keys ctrl+a
  xdotool type --delay 20 "$dir/exported.html"
  keys Return
  wait_file_holds "$dir/exported.html" "<table" || fail "the page's export wrote no HTML table"
  grep -a -q "1930 Bank" "$dir/exported.html" || fail "the HTML export does not hold the bank account"
}

# The level page of "Accounts by cost centre" at 628 wide: the first level's colour popup (the fifth
# column) and its Show popup (the last) lie within the window; each is chosen with the mouse, and the
# saved template keeps both.
readonly levelColourPopup="499 80" levelShowPopup="574 80"
scenario_level_page_within_the_window() {
  start || return 1
  open_accounts_by_cost_centre_calculated || return 1
  local levels
  click_in "$comps" "$componentsLevelsNode"
  "$shot" "$dir/levels.png" 2>/dev/null
  choose_in_popup "$comps" "$levelColourPopup" 2  # black to the third colour
  choose_in_popup "$comps" "$levelShowPopup" 2    # past the divider: the first way of its own to show the rows
  "$shot" "$dir/chosen.png" 2>/dev/null
  alive || { fail "vek died choosing on the level page"; return 1; }
  save_base_holding "Accounts by cost centre" || return 1
  levels=$(tr '\r' '\n' <"$dir/base.vkx" | awk '/^#P\tAccounts by cost centre/,/^#R/' | grep "^K" | head -1)
  case "$levels" in
    "$(printf 'K\tHUA--\t')"*) fail "the saved template keeps the first level as it was ($levels)" ;;
  esac
  # Both popups left their mark: the colour and the way of showing are the first level's last two letters.
  [ "${levels:5:1}" != "-" ] && [ "${levels:6:1}" != "-" ] || fail "the first level keeps a popup's setting ($levels)"
}

# "Sales by month" at 685 wide: a value cell of "Sales" opens its selection row's page, whose selection
# group stands within the window. The popup over the last dimension row ("Account") opens its list
# beside the row (the picture list.png shows it open): a cost centre chosen there adds a row, SHOP is
# typed into it, and the saved base holds the row's new condition.
# Points of "Sales by month" on a selection row's page: the popup naming the last dimension row (the
# top row of the selection group), the list's next item beside the row, and the row it adds under it.
readonly stripAddPopup="512 77" stripListCostCentre="700 92" stripAddedRow="600 94"
scenario_selection_row_page_within_the_window() {
  start || return 1
  open_sales_by_month || return 1
  eval "$(xdotool getwindowgeometry --shell "$months")"
  [ "$WIDTH" = 685 ] || fail "the window opened $WIDTH wide, not 685"
  click_in "$months" "$firstValue"
  "$shot" "$dir/page.png" 2>/dev/null
  # Pressed on the popup, the list opens beside the row; let go on its next item, the cost centres.
  xdotool mousemove --window "$months" $stripAddPopup mousedown 1
  sleep 0.4
  xdotool mousemove --window "$months" $stripListCostCentre
  sleep 0.3
  "$shot" "$dir/list.png" 2>/dev/null
  xdotool mouseup 1
  sleep 1
  click_in "$months" "$stripAddedRow"
  xdotool type --delay 40 "SHOP"
  keys Tab
  sleep 0.5
  "$shot" "$dir/added.png" 2>/dev/null
  alive || { fail "vek died adding a dimension to the selection row"; return 1; }
  save_base_holding "SHOP" || return 1
  tr '\r' '\n' <"$dir/base.vkx" | grep -a -A8 "^VN.Sales" | grep -q "^VD3.SHOP" ||
    fail "the saved row \"Sales\" does not hold the cost centre typed into its new row"
}
