# Desktop scenarios of the analysis windows' selection pages, their table pages, deleting the lines a
# lines window lists, summarizing the cards a cards window lists, and the time axis of a quarterly
# time-functions chart. Sourced by scenarios.sh, whose helpers they use.

# Points of a cards or lines window: the outline's nodes (a row every 18 pixels from the first, the
# selection page) and, on the selection page, the to-date row beside its caption.
readonly selectionNode="29 69" analysisRowPitch=18 toDateRow="420 86"
outline_node() { echo "29 $((69 + analysisRowPitch * $1))"; }

# Exports the window (Ctrl+E) into the file given; waits until it is written.
export_window_to() {
  local before dialog
  activate "$1"
  before=$(windows)
  keys ctrl+e
  dialog=$(wait_new_window "$before") || { fail "no export dialog"; return 1; }
  activate "$dialog"
  keys ctrl+a
  xdotool type --delay 20 "$2"
  keys Return
  for _ in $(seq 1 50); do
    [ -s "$2" ] && return 0
    sleep 0.1
  done
  fail "the export wrote no $2"
}

# "Sales by card": its period changed on the selection page (the to-date typed, calculated again)
# lists fewer rows; every page of its panel shown in turn; the saved base keeps the new period.
scenario_cards_period_on_the_selection_page() {
  local before after page
  start || return 1
  open_sales_by_card || return 1
  export_window_to "$sales" "$dir/before.txt" || return 1
  activate "$sales"
  click_in "$sales" "$selectionNode"
  "$shot" "$dir/selection.png" 2>/dev/null
  click_in "$sales" "$toDateRow"
  keys ctrl+a
  xdotool type --delay 40 "240131"
  keys Tab
  sleep 0.5
  "$shot" "$dir/typed.png" 2>/dev/null
  click_in "$sales" "$calculateButton"
  sleep 1
  export_window_to "$sales" "$dir/after.txt" || return 1
  before=$(wc -l <"$dir/before.txt")
  after=$(wc -l <"$dir/after.txt")
  [ "$after" -lt "$before" ] || fail "the new period listed $after rows where $before were"
  # Every page of the panel, each with its own controls.
  for page in 1 2 3 4 5 6; do
    activate "$sales"
    click_in "$sales" "$(outline_node $page)"
    "$shot" "$dir/page-$page.png" 2>/dev/null
  done
  alive || { fail "vek died showing the pages"; return 1; }
  save_base_holding "240131"
}

# "Bank account" as a lines window: Base > Delete Cards deletes the lines it lists after the
# question; calculated again it lists none; the saved base, read again, has fewer lines and none of
# the bank's.
scenario_lines_window_deletes_its_lines() {
  local id before question lines
  start --user ABC || return 1
  id=$(base_window) && activate "$id"
  menu 4 Down Down Down Down Down Down Down Return  # Analyses > Bank account, past the five new analyses and one template
  lines=$(wait_window "Bank account") || { fail "no Bank account window"; return 1; }
  activate "$lines"
  keys Return  # Calculate, the default button
  sleep 1
  "$shot" "$dir/listed.png" 2>/dev/null
  before=$(windows)
  menu 3 Down Up Up Up Up Up Up Up Up Up Up Return  # Base > Delete Cards, counted from the menu's end
  question=$(wait_new_window "$before") || { fail "Delete Cards asked nothing"; return 1; }
  "$shot" "$dir/question.png" 2>/dev/null
  activate "$question"
  keys d  # Delete, by its initial: Cancel is the default button of a question that cannot be undone
  sleep 1
  alive || { fail "vek died deleting the lines"; return 1; }
  activate "$lines"
  keys Return
  sleep 1
  "$shot" "$dir/deleted.png" 2>/dev/null
  save_base_holding "ABC" || return 1
  grep -q "^lines" "$dir/summary.txt" || { fail "the saved base reads back without lines"; return 1; }
  [ "$(awk '/^lines/ {print $2}' "$dir/summary.txt")" -lt 76 ] || fail "the saved base has as many lines as before"
}

# "Sales by card" summarized by month with Base > Summarize Cards: the dialog comes, its period popup
# chosen by mouse, runs from its default button (its progress bar stepped a key's lines at a time) and
# goes; vek lives on, and the saved base, read again, has a summary card for each month with sales
# and no more lines than the 76 it had. In the dialog: the period popup of its first page.
readonly summaryPeriodPopup="158 45"
scenario_cards_window_summarizes_its_cards() {
  local before dialog
  start --user ABC || return 1
  open_sales_by_card || return 1
  before=$(windows)
  menu 3 Down Up Up Up Up Up Up Up Up Up Up Up Return  # Base > Summarize Cards, the item before Delete Cards
  dialog=$(wait_new_window "$before") || { fail "Summarize Cards opened no dialog"; return 1; }
  "$shot" "$dir/dialog.png" 2>/dev/null
  click_in "$dialog" "$summaryPeriodPopup"
  keys Up Up Up Up Up Up Up Return  # From the source card past the weeks and days to months
  sleep 0.5
  "$shot" "$dir/months.png" 2>/dev/null
  activate "$dialog"
  keys Return  # Summarize Cards, the default button
  for _ in $(seq 1 100); do
    windows | grep -qx "$dialog" || break
    sleep 0.1
  done
  windows | grep -qx "$dialog" && { fail "the dialog stayed after its run"; return 1; }
  alive || { fail "vek died summarizing the cards"; return 1; }
  "$shot" "$dir/summarized.png" 2>/dev/null
  save_base_holding "ABC" || return 1
  # The sales lines it lists went into a card for each month (each source card keeps its other lines).
  [ "$(awk '/^cards/ {print $2}' "$dir/summary.txt")" -gt 33 ] || fail "the saved base has no summary cards"
  [ "$(awk '/^lines/ {print $2}' "$dir/summary.txt")" -le 76 ] || fail "the saved base has more lines than before"
}

# "Sales by month" by quarters: the period popup of its Options page set to quarters, calculated (the
# exported table has the year's four quarters) and shown as a chart, whose time axis is ticked by
# quarter (the picture shows it).
scenario_quarterly_chart_ticks_quarters() {
  start || return 1
  open_sales_by_month || return 1
  click_in "$months" "$optionsNode"
  click_in "$months" "$periodPopup"
  keys Up Up Return  # Months to quarters
  sleep 0.5
  click_in "$months" "$calculateButton"
  sleep 1
  export_window_to "$months" "$dir/quarters.txt" || return 1
  [ "$(grep -c "^2024 Q[1-4]	" "$dir/quarters.txt")" = 4 ] && ! grep -q "^2024 January" "$dir/quarters.txt" ||
    fail "the table is not by quarters (see quarters.txt)"
  choose_months_view 1  # the chart
  sleep 1
  "$shot" "$dir/quarters.png" 2>/dev/null
  alive || fail "vek died drawing the quarterly chart"
}
