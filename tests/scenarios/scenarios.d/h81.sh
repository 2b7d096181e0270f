# Desktop scenarios of the analysis windows' pages at the size the windows open with: the export page,
# the level page and a time-functions selection row's page lie whole within the window, and a person
# uses their controls with the mouse. Sourced by scenarios.sh, whose helpers they use.

# "Accounts by cost centre" opened from the Analyses menu and calculated; its window id goes to comps.
comps=""
open_accounts_by_cost_centre() {
  local id
  id=$(base_window) && activate "$id"
  menu 4 Down Down Down Down Down Down Return  # Analyses > Accounts by cost centre, past the five new analyses
  comps=$(wait_window "Accounts by cost centre") || { fail "no Accounts by cost centre window"; return 1; }
  activate "$comps"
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
  open_accounts_by_cost_centre || return 1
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
  open_accounts_by_cost_centre || return 1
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
