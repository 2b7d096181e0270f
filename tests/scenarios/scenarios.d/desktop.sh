# The desktop as a person sees it: the answers of a question by their keys, the busy indicator at
# rest after a computation, a chart exported alone, exported text with this platform's line ends,
# and Escape in a dialog. Sourced by scenarios.sh, whose helpers it uses.

# The screen's point of a window's own origin, as the pointer finds it (the window manager's frame
# makes the window's geometry unreliable); sets X and Y.
window_origin() {
  xdotool mousemove --window "$1" 0 0
  eval "$(xdotool getmouselocation --shell)"
}

# The busy indicator in a document window's header bar (left, top in the window).
readonly busyIndicator=(127 2)

# "d" at a card's save question is Don't Save: the card closes unchanged and the base stays as it was.
# Before, "Duplicate" had the same initial and made a new card.
scenario_card_question_d_is_dont_save() {
  start --user ABC || return 1
  type_into_card "Zebra$RANDOM" || return 1
  menu 5 Down Return  # Window > Close Window
  answer 240115-001 d || return 1
  wait_gone 240115-001 || { fail "the answer left the card open"; return 1; }
  sleep 0.5
  [ -n "$(find_window "\\*base.vkx")" ] && { fail "\"d\" changed the base (made a duplicate card)"; return 1; }
  alive || fail "vek died answering the question"
}

# After a computation the busy indicator of a components window rests as it did before: the same
# pixels. Before, it kept showing a turning arc.
scenario_busy_indicator_rests_after_a_computation() {
  local window X Y SCREEN WINDOW
  start || return 1
  open_accounts_by_cost_centre || return 1
  sleep 0.5
  window_origin "$window"
  xdotool mousemove 1279 1023
  sleep 0.3
  "$shot" "$dir/idle.png" 2>/dev/null
  keys Return  # Calculate, the default button
  sleep 1.5
  "$shot" "$dir/calculated.png" "$dir/idle.png" $((X + busyIndicator[0])) $((Y + busyIndicator[1])) 26 26 \
    2>>"$dir/compared.log" || fail "the busy indicator does not rest after the computation"
  alive || fail "vek died computing"
}

# Export from a chart view writes the chart alone as a PNG named with its extension, or a PDF when
# the name ends in ".pdf". Before, it wrote the whole window under a name without an extension.
scenario_chart_export_is_the_chart() {
  local before dialog
  start || return 1
  open_sales_by_month || return 1
  choose_months_view 1  # the chart
  before=$(windows)
  keys ctrl+e
  dialog=$(wait_new_window "$before") || { fail "no export dialog"; return 1; }
  activate "$dialog"
  keys Return  # the suggested name in the base's folder
  for _ in $(seq 1 100); do [ -s "$dir/Sales by month.png" ] && break; sleep 0.1; done
  [ -s "$dir/Sales by month.png" ] || { fail "the chart was not exported as \"Sales by month.png\""; return 1; }
  head -c 4 "$dir/Sales by month.png" | grep -a -q PNG || fail "the exported chart is no PNG"
  activate "$months"
  before=$(windows)
  keys ctrl+e
  dialog=$(wait_new_window "$before") || { fail "no second export dialog"; return 1; }
  activate "$dialog"
  keys ctrl+a
  xdotool type --delay 20 "$dir/chart.pdf"
  keys Return
  for _ in $(seq 1 100); do [ -s "$dir/chart.pdf" ] && break; sleep 0.1; done
  head -c 4 "$dir/chart.pdf" 2>/dev/null | grep -a -q "%PDF" || fail "a name ending in .pdf did not get a PDF"
  alive || fail "vek died exporting the chart"
}

# A table exported as text ends its lines with LF and starts without a byte-order mark.
scenario_export_text_line_ends() {
  local before dialog
  start || return 1
  open_sales_by_card || return 1
  activate "$sales"
  before=$(windows)
  keys ctrl+e
  dialog=$(wait_new_window "$before") || { fail "no export dialog"; return 1; }
  activate "$dialog"
  keys ctrl+a
  xdotool type --delay 20 "$dir/exported.txt"
  keys Return
  wait_file_holds "$dir/exported.txt" "240115-001" || { fail "the export does not hold the first card"; return 1; }
  grep -q $'\r' "$dir/exported.txt" && fail "the export ends its lines with CR"
  [ "$(head -c 3 "$dir/exported.txt" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] && fail "the export starts with a byte-order mark"
  alive || fail "vek died exporting"
}

# Escape closes the Preferences dialog, also while its port field is being typed in.
readonly serveOnTheWeb="251 108" portField="337 128"
scenario_preferences_close_on_escape() {
  local before dialog
  start || return 1
  before=$(windows)
  menu 0 Down Down Return  # VEK > Preferences…
  dialog=$(wait_new_window "$before") || { fail "no Preferences dialog"; return 1; }
  activate "$dialog"
  # The port field takes typing once the web service is switched on.
  click_in "$dialog" "$serveOnTheWeb"
  click_in "$dialog" "$portField"
  xdotool type --delay 40 "1"
  "$shot" "$dir/typing.png" 2>/dev/null
  keys Escape
  for _ in $(seq 1 50); do xdotool getwindowname "$dialog" >/dev/null 2>&1 || break; sleep 0.1; done
  xdotool getwindowname "$dialog" >/dev/null 2>&1 && [ -n "$(windows | grep -x "$dialog")" ] &&
    fail "Escape did not close the Preferences dialog"
  alive || fail "vek died"
}
