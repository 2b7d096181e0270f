# Keys, clicks and titles as a person meets them: a question's button answering to the next word of
# its label, the macros flagged for the second macro menu in a menu of the bar of their own, a check
# box taking a click anywhere on its drawn box, and the language switched while the base is open.
# Sourced by scenarios.sh, whose helpers it uses.

# Swedish: the dimension editor edited and closed; its question's "Spara inte" (Don't Save) answers
# to "i", the initial of its second word, as "Spara" took "s". It answered to no key.
scenario_swedish_dont_save_answers_to_its_second_word() {
  local id question marker=Zebra$RANDOM
  LANGUAGE=sv start || return 1
  keys ctrl+2
  id=$(wait_window "Accounts") || { fail "no dimension editor"; return 1; }
  activate "$id"
  keys Tab
  xdotool type --delay 40 "$marker"
  keys ctrl+w
  question=$(wait_window ".*: Accounts") || { fail "no save question in Swedish"; return 1; }
  activate "$question"
  "$shot" "$dir/question.png" 2>/dev/null
  keys i
  wait_gone ".*: Accounts" || { fail "\"i\" did not answer the question (Spara inte)"; return 1; }
  wait_gone "Accounts" || fail "Spara inte left the editor open"
  alive || { fail "vek died answering Spara inte"; return 1; }
  unchanged
}

# The example's macro "Monthly report" is flagged for the second macro menu: the bar has a menu of
# its own after Base (VEK, File, Edit, Base, Macros, Analyses ...), whose item runs the macro, which
# opens "Sales by month". The second menu was a "Macros" submenu inside Base > Macros, repeating it.
scenario_flagged_macro_runs_from_a_menu_of_its_own() {
  start || return 1
  xdotool mousemove 1279 1023
  keys F10 Right Right Right Right
  "$shot" "$dir/menu.png" 2>/dev/null
  keys Down Return
  wait_window "Sales by month" >/dev/null || fail "the bar's fifth menu did not run the flagged macro"
}

# Base > Base Options...: "Keep card origins" ticked by a click on the left half of its drawn box,
# then OK; the saved base keeps card origins (its options hold "LH"). The left half took no click.
readonly keepOriginsBoxLeftHalf="20 50"
scenario_keep_card_origins_takes_a_click_on_its_box() {
  local before dialog
  start || return 1
  before=$(windows)
  menu 3 Down Up Up Up Return  # Base > Base Options...
  dialog=$(wait_new_window "$before") || { fail "no Base Options dialog"; return 1; }
  activate "$dialog"
  "$shot" "$dir/options.png" 2>/dev/null
  click_in "$dialog" "$keepOriginsBoxLeftHalf"
  "$shot" "$dir/clicked.png" 2>/dev/null
  keys Return
  wait_gone "Base Options.*" || { fail "OK left the Base Options dialog open"; return 1; }
  save_base_holding $'\rLH\r'
}

# Preferences > Language > Deutsch > OK, from the base window: from the language the system gives
# (the first item), past the divider, down English, Čeština and Dansk to Deutsch, with the keys (the
# list opens with a click). The dialog's picture is kept as preferences.png.
switch_to_german() {
  local before dialog
  activate "$(base_window)"
  before=$(windows)
  menu 0 Down Down Return  # VEK > Preferences...
  dialog=$(wait_new_window "$before") || { fail "no Preferences dialog"; return 1; }
  activate "$dialog"
  click_in "$dialog" "$preferencesLanguagePopup"
  keys Down Down Down Down Return
  "$shot" "$dir/preferences.png" 2>/dev/null
  keys Return
  wait_gone "Preferences.*|Einstellungen.*" || fail "the Preferences dialog stayed open"
}

# Whether two windows' rectangles on the screen (frames included) cross.
windows_cross() {
  local al at ar ab bl bt br bb
  read -r al at ar ab <<<"$(window_rect "$1")"
  read -r bl bt br bb <<<"$(window_rect "$2")"
  ((al < br && bl < ar && at < bb && bt < ab))
}

# The language switched at run time (English, then Preferences > Language > Deutsch > OK) with "Sales
# by month" open beside the status window, then a cards analysis made: the status window, whose menu
# bar grew with the German titles, lies under neither analysis window, and the cards analysis's
# Options page names the German date form (screen.png, to be looked at). The status window grew
# under the analysis beside it.
scenario_status_window_stays_uncovered_after_a_language_switch() {
  local before cards status
  LANGUAGE=en start || return 1
  open_sales_by_month || return 1
  status=$(base_window) || { fail "no status window"; return 1; }
  switch_to_german || return 1
  activate "$status"
  before=$(windows)
  menu 4 Down Return  # Analysen > Belegauswertung
  cards=$(wait_new_window "$before") || { fail "no new cards analysis"; return 1; }
  activate "$cards"
  click_in "$cards" "$cardsOptionsNode"
  sleep 1
  "$shot" "$dir/screen.png" 2>/dev/null
  windows_cross "$status" "$months" && fail "the status window lies under \"Sales by month\" after the switch"
  windows_cross "$status" "$cards" && fail "the status window lies under the new cards analysis"
  alive || fail "vek died switching the language"
}

# The example with its start-up command opens "Sales by month", its window titled by its template
# alone. The base file changed by another program: the status window asks (within its 15-second
# watch), and "Read Again" (its initial, in the language's words) reads the base anew, the command
# opening the window again; its title is the one a fresh open gives. It kept the status window's
# name after its own ("Sales by month: base.vkx"), left from the moment both bases were open.
read_again_in() {
  local language=$1 key=$2 base=$example question months fresh
  LANGUAGE=$language start || return 1
  months=$(wait_window "Sales by month") || { fail "the start-up command opened no \"Sales by month\""; return 1; }
  touch -d "+10 seconds" "$dir/base.vkx"
  question=$(poll_id windows_besides "$(base_window)" "$months" || poll_id windows_besides "$(base_window)" "$months") ||
    { fail "no question about the changed file"; return 1; }
  activate "$question"
  "$shot" "$dir/question-$language.png" 2>/dev/null
  keys "$key"
  # The old base's window closes with it; the base read again opens its own.
  for _ in $(seq 1 200); do windows | grep -qx "$months" || break; sleep 0.1; done
  windows | grep -qx "$months" && { fail "\"$key\" did not read the base again"; return 1; }
  fresh=$(wait_window "Sales by month(: .*)?") || { fail "Read Again opened no \"Sales by month\""; return 1; }
  sleep 0.5
  "$shot" "$dir/read-again-$language.png" 2>/dev/null
  [ "$(xdotool getwindowname "$fresh")" = "Sales by month" ] ||
    fail "after Read Again the window is titled \"$(xdotool getwindowname "$fresh")\""
  alive || fail "vek died reading the base again"
}
scenario_read_again_titles_the_window_as_a_fresh_open() {
  read_again_in en r || return 1
  finish
  read_again_in sv l
}
