# The pictures of the documentation, taken as a person sees the windows: the example base as it opens
# (its status window with its first analysis beside it), one analysis window of each kind in its table
# view and, where the kind has one, its chart view, and an editor. Each picture is the window's part of
# the screen, its frame and title bar included, kept as OUTDIR/pictures/NAME.png; scripts/pictures
# copies them into docs/. A window that does not open, or dies, fails its scenario as any other.

# The window's rectangle on the screen with the window manager's frame: "LEFT TOP RIGHT BOTTOM".
# The window's own place is the one xwininfo reads from the server: xdotool's counts the frame's
# title bar in, which cut the title off the pictures and added as much of the screen below.
window_rect() {
  local X Y WIDTH HEIGHT extents left=0 right=0 top=0 bottom=0
  read -r X Y WIDTH HEIGHT <<<"$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                                  /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}')"
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p')
  [ -n "$extents" ] && IFS=', ' read -r left right top bottom <<<"$extents"
  echo "$((X - left)) $((Y - top)) $((X + WIDTH + right)) $((Y + HEIGHT + bottom))"
}

# Saves the part of the screen that holds the windows given as the picture NAME.
picture() {
  local name=$1 id l t r b left=100000 top=100000 right=0 bottom=0
  shift
  for id in "$@"; do
    read -r l t r b <<<"$(window_rect "$id")"
    ((l < left)) && left=$l
    ((t < top)) && top=$t
    ((r > right)) && right=$r
    ((b > bottom)) && bottom=$b
  done
  mkdir -p "$out/pictures"
  # Let the last drawing reach the screen.
  sleep 1
  "$shot" "$out/pictures/$name.png" --crop $left $top $((right - left)) $((bottom - top)) ||
    fail "no picture $name"
}

# The example base as it comes: its start-up command opens "Sales by month" beside the base window,
# so that a newcomer sees an analysis at once and the status window says where the others are.
scenario_pictures_base_window() {
  local base=$example status sl st sr sb ml mt mr mb
  start || return 1
  status=$(base_window) || { fail "no base window"; return 1; }
  months=$(wait_window "Sales by month") || { fail "the example opened no first analysis"; return 1; }
  read -r sl st sr sb <<<"$(window_rect "$status")"
  read -r ml mt mr mb <<<"$(window_rect "$months")"
  ((ml >= sr)) || fail "the first analysis ($ml $mt $mr $mb) covers the base window ($sl $st $sr $sb)"
  activate "$status"
  picture base-window "$status" "$months"
  activate "$months"
  picture time-functions-table "$months"
  choose_months_view 1  # the chart
  picture time-functions-chart "$months"
  alive || fail "vek died"
}

scenario_pictures_cards() {
  start || return 1
  open_sales_by_card || return 1
  picture cards-table "$sales"
  alive || fail "vek died"
}

scenario_pictures_lines() {
  start || return 1
  open_bank_account || return 1
  picture lines-table "$lines"
  choose_view 1  # the balance chart
  picture lines-chart "$lines"
  alive || fail "vek died"
}

scenario_pictures_components() {
  local window
  start || return 1
  open_accounts_by_cost_centre || return 1
  keys Return  # Calculate, the default button
  sleep 1
  picture components-table "$window"
  xdotool mousemove --window "$window" $chartViewSwitch click 1
  picture components-chart "$window"
  alive || fail "vek died"
}

scenario_pictures_component_functions() {
  local id window
  start || return 1
  id=$(base_window) && activate "$id"
  menu 4 Down Down Down Down Down Down Down Down Down Down Return  # Analyses > Turnover by cost centre, past the five new analyses and four templates
  window=$(wait_window "Turnover by cost centre") || { fail "no Turnover by cost centre window"; return 1; }
  activate "$window"
  keys Return  # Calculate, the default button
  sleep 1
  picture component-functions-table "$window"
  xdotool mousemove --window "$window" $functionsChartView click 1
  picture component-functions-chart "$window"
  alive || fail "vek died"
}

# The dimension editor of the accounts, its tree of account groups and accounts.
scenario_pictures_editor() {
  local editor
  start || return 1
  keys ctrl+2
  editor=$(wait_window Accounts) || { fail "no dimension editor"; return 1; }
  activate "$editor"
  picture dimension-editor "$editor"
  alive || fail "vek died"
}
