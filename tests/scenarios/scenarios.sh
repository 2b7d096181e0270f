#!/usr/bin/env bash
# The program vek as a person uses it, on a display with a window manager (run by ctest under
# xvfb-run -a):
#   scenarios.sh VEK VEK-TOOL SCREENSHOT-TOOL BASE OUTDIR               every scenario
#   scenarios.sh VEK VEK-TOOL SCREENSHOT-TOOL BASE OUTDIR soak SECONDS [SEED]
# Each scenario starts vek on its own copy of the base in OUTDIR/NAME/, drives it through xdotool
# (menus from the keyboard, key equivalents, clicks and typing), checks that vek is alive and that the
# files hold what they should, keeps a screenshot (OUTDIR/NAME.png), and quits with Ctrl+Q: vek must
# end with status 0 and no sanitizer report. A scenario that failed on what the screen showed (not a
# crash, a report or a bad status) runs once more, its first run kept beside it and named in the
# output. The run prints "N passed (N of them on a second run), N failed".
# The soak clicks, types and chooses from menus at random (from SEED) for SECONDS, starting vek
# again whenever a quit ended it; any crash or sanitizer report fails it.
# Waits poll for what they wait for (windows, files, the process) with a bound. Every input waits,
# after it, until vek, the X server and the window manager have served it (settle), so that the next
# step meets what this one did however loaded the machine is.
set -uo pipefail
# xdotool reports windows that went away meanwhile; the waits notice it themselves.
exec 3>&2 2>/dev/null
vek=$1 tool=$2 shot=$3 base=$4 out=$5
mode=${6:-scenarios}
# VEK_SCENARIO_GROUP=I/N runs every Nth of the chosen scenarios from the Ith only, so that N runs on
# displays of their own share the suite (ctest's scenarios_Desktop_I). The runs share OUTDIR: each
# scenario's folder and screenshot are made afresh, and each run has a home of its own.
group=${VEK_SCENARIO_GROUP:-1/1}
group_index=${group%/*} group_count=${group#*/}
if [ "$group_count" = 1 ]; then
  rm -rf "$out"
  home="$out/home"
else
  home="$out/home-$group_index"
  rm -rf "$home"
fi
mkdir -p "$out"
# The scenarios meet the base window alone: they start from the example without its start-up command
# (it opens the first analysis), which the pictures keep (scenarios.d/pictures.sh).
example=$base
base="$out/example.vkx"
perl -0pe 's/##Commands\r.*?\r\r//s' "$example" >"$base"

# --- the desktop ----------------------------------------------------------------------------------
export HOME="$home"
mkdir -p "$HOME"
# The window manager is started again when it could not open the display at first; without one no
# window would ever be activated, so the run stops there.
wm=""
for _ in 1 2 3; do
  openbox --sm-disable >>"$HOME/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break 2
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  kill "$wm" 2>/dev/null
  wm=""
  sleep 1
done
[ -n "$wm" ] || { echo "no window manager came up on $DISPLAY (see $HOME/openbox.log)" >&3; exit 1; }
cleanup() { [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; kill "$wm" 2>/dev/null; }
trap cleanup EXIT
xserver=$(pgrep -f "Xvfb ${DISPLAY%.*}( |\$)" | head -1)

# --- waiting for the desktop ------------------------------------------------------------------------
# Waits until vek, the X server and the window manager have been quiet for 50 ms (at most 15 s; then
# the step goes on and its own checks tell). A fixed pause cannot serve: on a loaded machine a popup
# may come up after the release meant to choose from it, or a question after the click meant for its
# button. The soak gives its random input without waiting; a run without the waiter (VEK_WAIT_IDLE)
# pauses briefly.
settle() {
  [ "$mode" = soak ] && return 0
  if [ -n "${VEK_WAIT_IDLE:-}" ]; then
    "$VEK_WAIT_IDLE" 50 15000 ${pid:-} ${xserver:-} ${wm:-} || true
  else
    sleep 0.3
  fi
}
# xdotool, settling after every input it gives: keys, typing, presses and releases, activation. A
# pointer moved alone needs no wait: what it points at is read from the press or release after it.
xdotool() {
  command xdotool "$@"
  local status=$? word
  for word in "$@"; do
    case $word in
    key | keydown | keyup | type | click | mousedown | mouseup | windowactivate | windowfocus)
      settle
      break
      ;;
    esac
  done
  return $status
}

# --- helpers ----------------------------------------------------------------------------------------
pid=""
dir=""
problem=""
vekFault=""
# Records why the scenario failed (the first reason counts) and answers false.
fail() { [ -z "$problem" ] && problem="$*"; return 1; }
# The same for a fault of vek itself (a bad end, a report), which is never run again.
vek_fault() { vekFault="$*"; fail "$*"; }
alive() { [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; }
# The id of a visible window of vek whose whole name matches the extended regular expression.
find_window() { xdotool search --all --onlyvisible --pid "$pid" --name "^($1)\$" 2>/dev/null | head -1; }
# Runs the command every 0.1 s for up to 20 s until it prints something, which it passes on; false
# when vek died or the time ran out.
poll_id() {
  local id
  for _ in $(seq 1 200); do
    id=$("$@")
    [ -n "$id" ] && { echo "$id"; return 0; }
    alive || return 1
    sleep 0.1
  done
  return 1
}
# The id given when it is the active window.
active_window() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && echo "$1"; }
# Waits for a window so named; prints its id.
wait_window() { poll_id find_window "$1"; }
wait_gone() {
  for _ in $(seq 1 200); do
    [ -z "$(find_window "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to 20 s for a file to hold a text.
wait_file_holds() {
  for _ in $(seq 1 200); do
    grep -a -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# Brings a window forward and gives it the keyboard.
activate() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1
}
keys() { xdotool key --delay 60 "$@"; }
# A menu of the active window from the keyboard: F10 opens the first menu of its bar (VEK, File,
# Edit, Base, Analyses, Window, Help), the arrows move on to the menu counted from it, then the keys
# choose within it, the first Down choosing its first item. Menus after Base are reached leftwards: Right on Base's first item, a submenu, would open
# that submenu instead of moving on whenever the item is already highlighted.
menu() {
  local at=$1 _
  shift
  # A menu that opens under the pointer chooses the item there, which a click of an earlier step may
  # have left anywhere; the pointer waits in the screen's far corner.
  xdotool mousemove 1279 1023
  keys F10
  if [ "$at" -le 3 ]; then
    for _ in $(seq 1 "$at"); do keys Right; done
  else
    for _ in $(seq "$at" 6); do keys Left; done
  fi
  keys "$@"
}
# The ids of vek's visible windows, one a line.
windows() { xdotool search --all --onlyvisible --pid "$pid" --name "." 2>/dev/null | sort; }
# vek's visible windows with their places and sizes, one a line: what a failed scenario left showing.
describe_windows() {
  local id X Y WIDTH HEIGHT SCREEN
  for id in $(windows); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    echo "    window \"$(xdotool getwindowname "$id" 2>/dev/null)\" at ${X:-?},${Y:-?}, ${WIDTH:-?} x ${HEIGHT:-?}"
  done
}
# Waits for a window that was not among the ids given; prints its id.
new_window() { comm -13 <(echo "$1") <(windows) | head -1; }
wait_new_window() { poll_id new_window "$1"; }
# Answers the save question of a closing window by a button's initial ("s", "d", "c") or Return.
answer() {
  local question
  question=$(wait_window "Close Window: $1") || { fail "no save question for $1"; return 1; }
  activate "$question"
  keys "$2"
}
# Clicks the leftmost button of the save question's bottom row ("Don't Save").
click_dont_save() {
  local question
  question=$(wait_window "Close Window: $1") || { fail "no save question for $1"; return 1; }
  # A click that comes while the question is still being laid out is lost; it is given again
  # while the question stays.
  local _try _
  for _try in 1 2 3; do
    activate "$question"
    eval "$(xdotool getwindowgeometry --shell "$question")"
    xdotool mousemove --window "$question" 55 $((HEIGHT - 24)) click 1
    for _ in $(seq 1 20); do
      [ -z "$(find_window "Close Window: $1")" ] && return 0
      sleep 0.1
    done
  done
}
base_window() { wait_window "\\*?base.vkx"; }
# Saves the edited base from its window (Ctrl+S) and waits for the file to hold the text; the
# window's title marks the base ("*") until it is saved.
save_base_holding() {
  local id
  id=$(wait_window "\\*base.vkx") || { fail "the base window's title does not mark the edited base"; return 1; }
  activate "$id"
  keys ctrl+s
  wait_file_holds "$dir/base.vkx" "$1" || { fail "the saved base does not hold \"$1\""; return 1; }
  wait_window "base.vkx" >/dev/null || fail "the base window's title still marks the saved base"
  "$tool" summary "$dir/base.vkx" >"$dir/summary.txt" 2>&1 || fail "the saved base does not read back"
}
unchanged() { cmp -s "$base" "$dir/base.vkx" || fail "the base file changed"; }

# Starts vek on a fresh copy of the base; extra arguments go to vek before the file.
start() {
  mkdir -p "$dir/config/VEK" "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp "$base" "$dir/base.vkx"
  export XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime"
  # Printing goes to a PDF file without asking where.
  cat >"$dir/config/VEK/Print Settings" <<SETTINGS
[Print Settings]
printer=Print to File
output-uri=file://$dir/printed.pdf
output-file-format=pdf
SETTINGS
  "$vek" "$@" "$dir/base.vkx" >"$dir/vek.log" 2>&1 &
  pid=$!
  local id
  id=$(wait_window "base.vkx") || { fail "vek showed no window for the base"; return 1; }
  activate "$id"
}
# Quits with Ctrl+Q, answering Don't Save to a base's question; vek must end with status 0 and its
# log must hold no sanitizer report.
finish() {
  local id status=0
  # A run already finished (a scenario of several runs ends each itself) has nothing left to end.
  [ -n "$pid" ] || return 0
  if alive; then
    id=$(windows | head -1)
    [ -n "$id" ] && activate "$id"
    keys ctrl+q
    for _ in $(seq 1 200); do
      alive || break
      id=$(find_window "Close Window: .*|Quit.*|Save.*")
      [ -n "$id" ] && { activate "$id"; keys d; }
      sleep 0.1
    done
    if alive; then
      vek_fault "Ctrl+Q did not end vek"
      kill -9 "$pid" 2>/dev/null
    fi
  fi
  wait "$pid" 2>/dev/null || status=$?
  [ "$status" = 0 ] || vek_fault "vek ended with status $status"
  if grep -q -E "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|Assertion failed" "$dir/vek.log"; then
    vek_fault "sanitizer or assertion report in $dir/vek.log"
  fi
  pid=""
}

# --- the scenarios ----------------------------------------------------------------------------------
# Every window the menus reach opens, and closes again (Ctrl+W, or Escape for a dialog). The keys
# pass over disabled items: Save and Export with nothing to save or export. File > Web Users... and
# Authorizations... have scenarios of their own and are left out, and so are the analysis templates,
# which the scenarios of their windows open.
scenario_windows_from_menus() {
  start || return 1
  local before id name
  # Menu paths from the base window: the bar's menu (counted from VEK) and the keys within it, or a
  # key equivalent; after "=" the name of the window it opens (an extended regular expression).
  local paths=(
    "0 Down Return=About VEK"                # VEK > About
    "1 Down Up Return=Open"                  # File > Import..., its file chooser
    "1 Down Up Up Up Return=Print"           # File > Print...
    "1 Down Up Up Up Up Return=Page Setup"   # File > Page Setup...
    "1 Down Up Up Up Up Up Up Up Up Return=Save As"  # File > Save Templates As...
    "3 Down Up Up Up Up Return=Base information"     # Base > Base information
    "3 Down Up Up Up Return=Base Options: base.vkx"  # Base > Base Options...
    "3 Down Up Up Return=XML interface"              # Base > XML interface
    "3 Down Up Return=Your Initials: base.vkx"       # Base > Your initials...
    "3 Down Up Up Up Up Up Up Right Up Return=Quarters"  # Base > Time Scales > Quarters
    "3 Down Up Up Up Up Up Right Up Return=Sales by month"  # Base > Macros > Monthly report (its last item), which opens it
    "3 Down Up Up Up Up Up Up Up Right Down Return=G1"  # Base > Subsets > the first item
    "4 Down Return=Cards analysis 1"                  # Analyses > Cards analysis
    "4 Down Down Return=Lines analysis 1"             # Analyses > Lines analysis
    "4 Down Down Down Return=Components analysis 1"   # Analyses > Components analysis
    "4 Down Down Down Down Return=Time functions 1"   # Analyses > Time functions
    "4 Down Down Down Down Down Return=Component functions 1"  # Analyses > Component functions
    "ctrl+1=Companies" "ctrl+2=Accounts" "ctrl+3=Cost centres" "ctrl+4=Projects"
    "ctrl+k=[0-9]{6}-[0-9]{3}"  # a new card
    "ctrl+f=Cards analysis 1"
  )
  local entry path wanted opened=0
  for entry in "${paths[@]}"; do
    path=${entry%%=*} wanted=${entry#*=}
    id=$(base_window) || { fail "the base window went away"; return 1; }
    activate "$id"
    before=$(windows)
    if [[ $path == ctrl+* ]]; then keys "$path"; else menu $path; fi
    id=$(wait_new_window "$before") || {
      keys Escape Escape
      alive || { fail "vek died after \"$path\""; return 1; }
      fail "no new window from \"$path\""
      continue
    }
    name=$(xdotool getwindowname "$id")
    echo "  \"$path\" opened \"$name\""
    [[ $name =~ ^($wanted)$ ]] || fail "\"$path\" opened \"$name\", not \"$wanted\""
    opened=$((opened + 1))
    sleep 0.3
    "$shot" "$dir/window-$opened.png" 2>/dev/null
    activate "$id"
    keys ctrl+w
    sleep 0.3
    # A dialog closes with Escape (its Cancel); a window with a question is answered Don't Save.
    if windows | grep -q "^$id\$"; then keys Escape; fi
    sleep 0.3
    local question
    question=$(find_window "Close Window: .*")
    [ -n "$question" ] && { activate "$question"; keys d; }
    for _ in $(seq 1 100); do windows | grep -q "^$id\$" || break; sleep 0.1; done
    windows | grep -q "^$id\$" && { fail "\"$name\" did not close"; return 1; }
    alive || { fail "vek died closing \"$name\""; return 1; }
  done
  echo "  $opened windows opened from the menus"
}

# An editor edited and closed (Ctrl+W), its save question answered. Arguments: the window's name,
# the answer ("s", "d", "c" or "click" for a click on Don't Save), then the command that opens it.
# With cut_and_paste set, the typed text is selected, cut and pasted twice through the Edit menu's
# key equivalents and the desktop's clipboard, so the saved base holds it twice.
edit_and_close() {
  local name=$1 how=$2 marker=Zebra$RANDOM id
  shift 2
  start || return 1
  "$@"
  id=$(wait_window "$name") || { fail "no window $name"; return 1; }
  activate "$id"
  keys Tab
  xdotool type --delay 40 "$marker"
  if [ -n "${cut_and_paste:-}" ]; then
    keys ctrl+a ctrl+x ctrl+v ctrl+v
    marker=$marker$marker
  fi
  keys ctrl+w
  if [ "$how" = click ]; then click_dont_save "$name"; else answer "$name" "$how"; fi || return 1
  alive || { fail "vek died answering the question"; return 1; }
  case $how in
  c)
    sleep 0.5
    [ -n "$(find_window "$name")" ] || fail "Cancel closed $name"
    id=$(wait_window "$name") && activate "$id" && keys ctrl+w && answer "$name" d
    wait_gone "$name" || fail "Don't Save after Cancel left $name open"
    alive || fail "vek died"
    unchanged
    ;;
  s)
    wait_gone "$name" || fail "Save left $name open"
    save_base_holding "$marker"
    ;;
  *)
    wait_gone "$name" || fail "Don't Save left $name open"
    alive || { fail "vek died"; return 1; }
    unchanged
    ;;
  esac
}
scenario_dimension_editor_save() { edit_and_close Accounts s keys ctrl+2; }
scenario_dimension_editor_dont_save() { edit_and_close Accounts d keys ctrl+2; }
scenario_dimension_editor_dont_save_by_click() { edit_and_close Accounts click keys ctrl+2; }
scenario_dimension_editor_cancel() { edit_and_close Accounts c keys ctrl+2; }
scenario_cut_and_paste_in_an_editor() { cut_and_paste=1 edit_and_close Accounts s keys ctrl+2; }

# The time scale editor opens from its menu only (Base > Time Scales > Quarters). Its question has
# a fourth button, Duplicate, above the others.
open_quarters() {
  local id
  id=$(base_window) && activate "$id"
  menu 3 Down Up Up Up Up Up Up Right Up Return
}
scenario_time_scale_save() { edit_and_close Quarters s open_quarters; }
scenario_time_scale_dont_save() { edit_and_close Quarters d open_quarters; }
scenario_time_scale_dont_save_by_click() { edit_and_close Quarters click open_quarters; }

# "Sales by card" opened and calculated; its window id goes to sales.
sales=""
open_sales_by_card() {
  local id
  id=$(base_window) && activate "$id"
  menu 4 Down Down Down Down Down Down Down Down Return  # Analyses > Sales by card, past the five new analyses and two templates
  sales=$(wait_window "Sales by card") || { fail "no Sales by card window"; return 1; }
  activate "$sales"
  keys Return  # Calculate, the default button
  sleep 1
}
# Points of the grid in the window: the first card's row, then its first line's text cell.
readonly cardRow="40 232" lineText="360 256"
double_click() { xdotool mousemove --window "$1" $2 click --repeat 2 --delay 40 1; }

# The first card opened by a double-click on its first line's text in "Sales by card", and the text
# replaced by the one given.
type_into_card() {
  local card
  open_sales_by_card || return 1
  double_click "$sales" "$lineText"
  card=$(wait_window "240115-001") || { fail "the double-click opened no card"; return 1; }
  # The card comes to the front with the keyboard, as a person expects after the double-click.
  poll_id active_window "$card" >/dev/null || { fail "the card window did not become the active window"; return 1; }
  keys Tab
  xdotool type --delay 40 "$1"
}

# A card opened by a double-click, a line's text edited, the window closed and the question answered
# Save (with the user's initials asked when vek has no user) or Don't Save; the saved base holds it.
card_edit() {
  local how=$1 marker=Zebra$RANDOM
  shift
  start "$@" || return 1
  type_into_card "$marker" || return 1
  menu 5 Down Return  # Window > Close Window
  answer 240115-001 "$how" || return 1
  if [ "$how" = Return ] && [ $# -eq 0 ]; then
    local initials
    initials=$(wait_window "Your initials.*") || { fail "no question for the initials"; return 1; }
    activate "$initials"
    xdotool type --delay 40 ABC
    keys Return
  fi
  wait_gone 240115-001 || fail "the answer left the card open"
  alive || { fail "vek died answering the question"; return 1; }
  if [ "$how" = Return ]; then save_base_holding "$marker"; else unchanged; fi
}
scenario_card_save_asking_the_initials() { card_edit Return; }
scenario_card_save_with_a_user() { card_edit Return --user ABC; }
scenario_card_dont_save() { card_edit d --user ABC; }

# File > Save (Ctrl+S) in a card window with a typed line text stores the card and saves the base.
scenario_card_file_save() {
  local marker=Zebra$RANDOM
  start --user ABC || return 1
  type_into_card "$marker" || return 1
  keys ctrl+s
  wait_file_holds "$dir/base.vkx" "$marker" || fail "Ctrl+S in the card window did not save the card"
  "$tool" summary "$dir/base.vkx" >"$dir/summary.txt" 2>&1 || fail "the saved base does not read back"
  alive || fail "vek died"
}

# Rows double-clicked at 40 ms, again and again; each opens its card, which closes again. A single
# click only selects: a key equivalent after it (served after the click) opens the dimension editor
# and no card window has come.
scenario_double_click_rows() {
  local card y
  start || return 1
  open_sales_by_card || return 1
  xdotool mousemove --window "$sales" $cardRow click 1
  keys ctrl+2
  wait_window Accounts >/dev/null || { fail "no dimension editor"; return 1; }
  [ -z "$(find_window "240115-001")" ] || fail "a single click opened the card"
  for round in 1 2 3; do
    activate "$sales"
    double_click "$sales" "$cardRow"
    card=$(wait_window "240115-001") || { fail "double-click $round opened no card"; return 1; }
    activate "$card"
    keys ctrl+w
    wait_gone "240115-001" || { fail "the card did not close"; return 1; }
  done
  # Rows double-clicked one after another, as fast as the clicks come; the cards stay open.
  activate "$sales"
  for y in 232 244 256 268 280 292; do double_click "$sales" "40 $y"; done
  wait_window "240115-001" >/dev/null || fail "the fast double-clicks opened no card"
  alive || fail "vek died double-clicking"
}

# Printing from the menus (File > Print..., Ctrl+P): the base window and a cards analysis, each to
# the PDF file of the print settings.
print_from() {
  local id dialog
  id=$1
  rm -f "$dir/printed.pdf"
  activate "$id"
  keys ctrl+p
  dialog=$(wait_window "Print") || { fail "no print dialog"; return 1; }
  activate "$dialog"
  keys Return
  for _ in $(seq 1 200); do [ -s "$dir/printed.pdf" ] && break; sleep 0.1; done
  [ -s "$dir/printed.pdf" ] || { fail "nothing was printed"; return 1; }
  grep -a -q -E '/Type ?/Page([^s]|$)' "$dir/printed.pdf" || fail "the printout has no page"
}
scenario_print() {
  start || return 1
  print_from "$(base_window)" || return 1
  open_sales_by_card || return 1
  print_from "$sales" || return 1
  alive || fail "vek died printing"
}

# File > Export... (Ctrl+E) of a calculated cards analysis: a file dialog takes a name, and the file
# holds the rows. Where the menu offers no export, vek must stay alive.
scenario_export() {
  local before dialog
  start || return 1
  open_sales_by_card || return 1
  activate "$sales"
  before=$(windows)
  keys ctrl+e
  dialog=$(wait_new_window "$before") || { alive || fail "vek died exporting"; echo "  no export dialog"; return 0; }
  activate "$dialog"
  keys ctrl+a
  xdotool type --delay 20 "$dir/exported.txt"
  keys Return
  wait_file_holds "$dir/exported.txt" "240115-001" || fail "the export does not hold the first card"
  alive || fail "vek died exporting"
}

# Ctrl+Q with an edited base asks; Don't Save ends vek and leaves the file as it was.
scenario_quit_asks_for_an_edited_base() {
  start || return 1
  edit_marker=Zebra$RANDOM
  keys ctrl+2
  local id
  id=$(wait_window Accounts) || { fail "no dimension editor"; return 1; }
  activate "$id"
  keys Tab
  xdotool type --delay 40 "$edit_marker"
  keys ctrl+w
  answer Accounts s || return 1
  wait_gone Accounts || fail "Save left the editor open"
  id=$(base_window) && activate "$id"
  keys ctrl+q
  id=$(wait_window "Close Window: .*|Quit.*|Save.*|Close.*") || { fail "no question for the edited base"; return 1; }
  activate "$id"
  keys d
  for _ in $(seq 1 200); do alive || break; sleep 0.1; done
  alive && { fail "Don't Save did not end vek"; return 1; }
  unchanged
}

# Runs the command given until a window so named comes (three tries: a busy machine may lose a key of
# a menu path, and what opened instead is closed); prints its id.
choose_until() {
  local name=$1 before other id attempt
  shift
  for attempt in 1 2 3; do
    id=$(base_window) && activate "$id"
    before=$(windows)
    "$@"
    for _ in $(seq 1 150); do
      id=$(find_window "$name")
      [ -n "$id" ] && { echo "$id"; return 0; }
      sleep 0.1
    done
    keys Escape Escape
    other=$(new_window "$before")
    [ -n "$other" ] && activate "$other" && keys ctrl+w
    alive || return 1
  done
  return 1
}

# Base > Macros > New Macro... (the submenu opens on its first item), five items up from the foot.
new_macro_from_menu() {
  menu 3 Down Up Up Up Up Up Right
  sleep 0.5
  keys Return
}

# A new macro: its commands typed into the text field run from the window's Run button (they export
# the cards analysis into a file), then the window closes through its question and the saved base
# holds the macro.
scenario_macro_run_and_save() {
  start || return 1
  local id marker=Zebra$RANDOM
  id=$(choose_until "Macro" new_macro_from_menu) || { fail "no macro editor"; return 1; }
  activate "$id"
  # The window's own coordinates start below its menu bar, some 26 pixels down.
  xdotool mousemove --window "$id" 120 140 click 1
  sleep 0.2
  xdotool type --delay 30 "export \"Sales by card\" \"$dir/$marker.txt\""
  # The Run button keeps to the window's right edge, which moves with the width its menu bar takes.
  local WIDTH=420
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --window "$id" $((WIDTH - 60)) 47 click 1
  for _ in $(seq 1 200); do [ -s "$dir/$marker.txt" ] && break; sleep 0.1; done
  [ -s "$dir/$marker.txt" ] || fail "the macro's commands did not run from its window"
  activate "$id"
  keys ctrl+w
  # A new macro's question saves with its default button.
  answer "Macro" Return || return 1
  wait_gone "Macro" || fail "Save left the macro editor open"
  save_base_holding "$marker.txt"
}

# File > Authorizations...: a user typed into a new entry is kept once the window's question is
# answered Save, and the saved base holds it; Don't Save leaves the file as it was.
authorizations_edit() {
  local how=$1 id marker=Zebra$RANDOM name="Authorizations: base.vkx"
  start || return 1
  id=$(choose_until "$name" menu 1 Down Up Up Up Up Up Up Up Return) || { fail "no authorizations window"; return 1; }
  activate "$id"
  # The user field, below the window's menu bar.
  xdotool mousemove --window "$id" 300 123 click 1
  sleep 0.2
  xdotool type --delay 40 "$marker"
  keys Tab
  keys ctrl+w
  answer "$name" "$how" || return 1
  wait_gone "$name" || fail "the authorizations window stayed open"
  alive || { fail "vek died answering the question"; return 1; }
  if [ "$how" = s ]; then save_base_holding "$marker"; else unchanged; fi
}
scenario_authorizations_save() { authorizations_edit s; }
scenario_authorizations_dont_save() { authorizations_edit d; }
# The web users window opens from File > Web Users... with the focus in its first user's name, which
# is typed over, and a password is typed below it; the close question decides whether the base gets
# the user, whose line then holds the typed name whole.
web_users_edit() {
  local how=$1 marker=Zebra$RANDOM id name="Web users of base.vkx"
  start || return 1
  id=$(base_window) && activate "$id"
  menu 1 Down Up Up Up Up Up Up Return
  id=$(wait_window "$name") || { fail "no web users window"; return 1; }
  activate "$id"
  keys ctrl+a
  xdotool type --delay 40 "$marker"
  keys Tab
  xdotool type --delay 40 "pw$marker"
  keys Tab
  "$shot" "$dir/edited.png" 2>/dev/null
  keys ctrl+w
  answer "$name" "$how" || return 1
  alive || { fail "vek died answering the question"; return 1; }
  wait_gone "$name" || fail "the web users window stayed open"
  if [ "$how" = s ]; then
    save_base_holding "$marker" || return 1
    web_user_line_holds "$marker"
  else
    unchanged
  fi
}
# The saved base holds the web user of that name whole, with its typed password ("pw" and the name).
web_user_line_holds() {
  tr '\r' '\n' <"$dir/base.vkx" | grep -a -q -x "$(printf 'U\t%s\tpw%s' "$1" "$1")" ||
    fail "the saved base does not hold the web user \"$1\" whole: $(tr '\r' '\n' <"$dir/base.vkx" | grep -a "^U	" | head -1)"
}
scenario_web_users_save() { web_users_edit s; }
scenario_web_users_dont_save() { web_users_edit d; }

# "Accounts by cost centre" opened from the Analyses menu; its window id goes to the caller's window.
open_accounts_by_cost_centre() {
  local id
  id=$(base_window) && activate "$id"
  menu 4 Down Down Down Down Down Down Return  # Analyses > Accounts by cost centre, past the five new analyses
  window=$(wait_window "Accounts by cost centre") || { fail "no Accounts by cost centre window"; return 1; }
  activate "$window"
}

# A new save setup from File > Save Setups > New Save Setup...: the page list steps to the contents
# page and turns its first box, and the close question stores the setup under its numbered name.
save_setup_edit() {
  local how=$1 id name="Save setup"
  start || return 1
  id=$(base_window) && activate "$id"
  menu 1 Down Up Up Up Up Up Right Down Return
  id=$(wait_window "$name") || { fail "no save setup window"; return 1; }
  activate "$id"
  keys Tab Right Tab space
  "$shot" "$dir/edited.png" 2>/dev/null
  keys ctrl+w
  answer "$name" "$how" || return 1
  alive || { fail "vek died answering the question"; return 1; }
  wait_gone "$name" || fail "the save setup window stayed open"
  if [ "$how" = Return ]; then save_base_holding "Save setup 1"; else unchanged; fi
}
scenario_save_setup_save() { save_setup_edit Return; }
scenario_save_setup_discard() { save_setup_edit d; }
# "Accounts by cost centre" (a components analysis of accounts and cost centres) as a person uses
# it: calculated, its top row closed and opened by clicks on its triangle, sorted by clicks on a value
# column's sort area, an account's row drilled into a new cards analysis from the grid's menu, the
# whole tree opened by a double-click, and exported: the file holds the accounts and their cost
# centres.
readonly componentsTop="8 232" componentsCell="260 256" componentsSort="298 212"
# The outline's Level node (its second) and the level panel's "+" and "-" buttons below the rows.
readonly componentsLevelsNode="29 87" componentsAddLevel="171 161" componentsRemoveLevel="205 161"
scenario_components_tree() {
  local window comps before cards dialog
  start || return 1
  open_accounts_by_cost_centre || return 1
  comps=$window
  keys Return  # Calculate, the default button
  sleep 1
  xdotool mousemove --window "$comps" $componentsTop click 1  # the top row closes
  sleep 0.3
  xdotool mousemove --window "$comps" $componentsTop click 1  # and opens again
  sleep 0.3
  xdotool mousemove --window "$comps" $componentsSort click 1  # sorted, falling
  sleep 0.5
  xdotool mousemove --window "$comps" $componentsSort click 1  # rising
  sleep 0.5
  alive || { fail "vek died expanding and sorting"; return 1; }
  before=$(windows)
  xdotool mousemove --window "$comps" $componentsCell click 3
  sleep 0.5
  keys Up Up Up Up Up Return  # the grid's menu: New cards analysis, first of the five
  cards=$(wait_new_window "$before") || { fail "the row's menu opened no cards analysis"; return 1; }
  "$shot" "$dir/drilled.png" 2>/dev/null
  activate "$cards"
  keys ctrl+w
  sleep 0.3
  [ -n "$(find_window "Close Window: .*")" ] && { activate "$(find_window "Close Window: .*")"; keys d; }
  activate "$comps"
  double_click "$comps" "$componentsTop"  # the whole tree opens
  sleep 0.5
  "$shot" "$dir/tree.png" 2>/dev/null
  before=$(windows)
  keys ctrl+e
  dialog=$(wait_new_window "$before") || { fail "no export dialog"; return 1; }
  activate "$dialog"
  keys ctrl+a
  xdotool type --delay 20 "$dir/exported.txt"
  keys Return
  wait_file_holds "$dir/exported.txt" "1930 Bank" || fail "the export does not hold the bank account"
  grep -a -q "Shop floor" "$dir/exported.txt" || fail "the export holds no cost centre"
  # The level panel: a third level added and calculated, then removed and calculated again.
  activate "$comps"
  click_in "$comps" "$componentsLevelsNode"
  click_in "$comps" "$componentsAddLevel"
  keys Return  # Calculate
  sleep 1
  "$shot" "$dir/levels.png" 2>/dev/null
  alive || { fail "vek died computing three levels"; return 1; }
  click_in "$comps" "$componentsRemoveLevel"
  keys Return
  sleep 1
  alive || fail "vek died"
}

# "Sales by month" opened from the Analyses menu and calculated; its window id goes to months. The
# points below are in the window: the Calculate button, the outline's Options node, the period popup
# of the Options page, the New formula button of the All rows page and the first value cell.
months=""
readonly calculateButton="70 40" optionsNode="29 141" periodPopup="245 68" newFormula="198 95"
readonly firstValue="120 233" headerFoot="300 213" headerOpened="300 330"
open_sales_by_month() {
  local id
  id=$(base_window) && activate "$id"
  menu 4 Down Down Down Down Down Down Down Down Down Return  # Analyses > Sales by month, past the five new analyses and three templates
  months=$(wait_window "Sales by month") || { fail "no Sales by month window"; return 1; }
  activate "$months"
  keys Return  # Calculate, the default button
  sleep 1
}
click_in() { xdotool mousemove --window "$1" $2 click 1; }

# The time functions window: calculated, a formula row added from the All rows page and duplicated
# from the Edit menu's key, the period type changed to quarters on the Options page and calculated
# again, a value cell clicked (its row's page), the header dragged open over the definition, then
# exported (Ctrl+E): the file holds the quarters; the base is saved and holds the quarterly period
# type and both new rows.
scenario_time_functions() {
  local before dialog
  start || return 1
  open_sales_by_month || return 1
  click_in "$months" "$newFormula"
  keys ctrl+d  # Edit > Duplicate on the new formula row: a second one, F2
  sleep 0.5
  click_in "$months" "$optionsNode"
  click_in "$months" "$periodPopup"
  keys Up Up Return  # Months to quarters
  sleep 0.5
  click_in "$months" "$calculateButton"
  sleep 1
  click_in "$months" "$firstValue"
  alive || { fail "vek died editing the time functions"; return 1; }
  # The header dragged open shows the definition above the column titles.
  xdotool mousemove --window "$months" $headerFoot mousedown 1
  sleep 0.2
  xdotool mousemove --window "$months" $headerOpened
  sleep 0.2
  xdotool mouseup 1
  sleep 1.5
  "$shot" "$dir/definition.png" 2>/dev/null
  alive || { fail "vek died opening the header"; return 1; }
  activate "$months"
  before=$(windows)
  keys ctrl+e
  dialog=$(wait_new_window "$before") || { fail "no export dialog"; return 1; }
  activate "$dialog"
  keys ctrl+a
  xdotool type --delay 20 "$dir/months.txt"
  keys Return
  wait_file_holds "$dir/months.txt" "2024 Q3" || fail "the export does not hold the quarters"
  save_base_holding "PL.Q"
  grep -a -q "FN.F1" "$dir/base.vkx" || fail "the saved base does not hold the new formula row"
  grep -a -q "FN.F2" "$dir/base.vkx" || fail "the saved base does not hold the duplicated formula row"
  alive || fail "vek died"
}

# File > Import Setups > New Import Setup: the setup is named on its first page and saved when its
# window closes; the saved base holds it.
scenario_import_setup_save() {
  start || return 1
  local name=Bank$RANDOM id
  menu 1 Down Up Up Right Return
  id=$(wait_window "Import Setup") || { fail "no import setup window"; return 1; }
  activate "$id"
  # The outline's first row (under the menu bar) is the page with the name field beside it.
  xdotool mousemove --window "$id" 60 36 click 1
  sleep 0.5
  xdotool mousemove --window "$id" 300 38 click 1
  xdotool type --delay 40 "$name"
  keys ctrl+w
  # The default button saves a new setup.
  answer "Import Setup.*" Return || return 1
  wait_gone "Import Setup.*" || { fail "Save left the import setup window open"; return 1; }
  save_base_holding "$name"
}

# The Window menu lists the base window and brings it to the front from another window.
scenario_window_menu_lists_the_windows() {
  start || return 1
  local id editor
  keys ctrl+2
  editor=$(wait_window Accounts) || { fail "no dimension editor"; return 1; }
  activate "$editor"
  # Window: its four items, a separator, then the windows: the editor last, the base window before it.
  menu 5 Down Up Up Return
  sleep 0.5
  id=$(base_window) || { fail "the base window went away"; return 1; }
  [ "$(xdotool getactivewindow)" = "$id" ] || fail "the Window menu did not bring the base window to the front"
}

# "Accounts by cost centre" switched to its chart by the view switch in its header (the second
# icon), a row of the list clicked closed, and a wedge of the positive disc clicked.
readonly chartViewSwitch="211 40" chartListRow="60 244" chartSector="462 252"
# With Assets closed: its swatch in the row list, the middle of its wedge in the positive disc, and a
# place beside the discs.
readonly chartAssetsSwatch="332 245" chartAssetsWedge="474 253" chartBesideDiscs="560 330"
scenario_components_chart() {
  start || return 1
  local window
  open_accounts_by_cost_centre || return 1
  keys Return  # Calculate, the default button
  sleep 1
  xdotool mousemove --window "$window" $chartViewSwitch click 1
  sleep 0.5
  "$shot" "$dir/chart.png" 2>/dev/null
  xdotool mousemove --window "$window" $chartListRow click 1
  sleep 0.5
  "$shot" "$dir/row-closed.png" 2>/dev/null
  alive || { fail "vek died on a click in the chart's list"; return 1; }
  xdotool mousemove --window "$window" $chartSector click 1
  sleep 0.5
  "$shot" "$dir/sector-clicked.png" 2>/dev/null
  alive || { fail "vek died on a click on a wedge"; return 1; }
  cmp -s "$dir/chart.png" "$dir/row-closed.png" && fail "the click on the row changed nothing"
  # A press on Assets' wedge let go beside the discs opens nothing and closes nothing.
  "$shot" "$dir/before-press.png" 2>/dev/null
  xdotool mousemove --window "$window" $chartAssetsWedge mousedown 1
  sleep 0.3
  xdotool mousemove --window "$window" $chartBesideDiscs
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
  "$shot" "$dir/press-let-go-beside.png" 2>/dev/null
  alive || { fail "vek died on a press let go beside the discs"; return 1; }
  cmp -s "$dir/before-press.png" "$dir/press-let-go-beside.png" || fail "a press let go beside the discs changed the chart"
  # Assets' swatch opens the colour list; a colour's name typed and Return recolour its swatch and wedge.
  xdotool mousemove --window "$window" $chartAssetsSwatch click 1
  sleep 0.5
  "$shot" "$dir/colour-list.png" 2>/dev/null
  keys B r Return
  sleep 0.5
  "$shot" "$dir/swatch-coloured.png" 2>/dev/null
  alive || { fail "vek died choosing a swatch's colour"; return 1; }
  cmp -s "$dir/press-let-go-beside.png" "$dir/swatch-coloured.png" && fail "the swatch's colour list changed nothing"
  # The chart view prints.
  print_from "$window" || return 1
  alive || fail "vek died printing the chart"
  return 0
}

# --- the soak ----------------------------------------------------------------------------------------
soak() {
  local seconds=$1 seed=$2 end steps=0 starts=0 reopened=0 id kind
  RANDOM=$seed
  dir="$out/soak"
  mkdir -p "$dir"
  local keyChoices=(Tab Return Escape Down Up Left Right a b 1 2 space BackSpace ctrl+w ctrl+1 ctrl+2 ctrl+3 ctrl+4
                    ctrl+f ctrl+l ctrl+k ctrl+z ctrl+c ctrl+v ctrl+x ctrl+a ctrl+s ctrl+e ctrl+q)
  end=$(($(date +%s) + seconds))
  while [ "$(date +%s)" -lt "$end" ]; do
    if ! alive; then
      if [ -n "$pid" ]; then
        finish || { echo "soak: step $steps (seed $seed): $problem"; return 1; }
      fi
      starts=$((starts + 1))
      start || { echo "soak: $problem"; return 1; }
    fi
    id=$(windows | shuf -n 1 --random-source=<(yes "$RANDOM"))
    if [ -z "$id" ]; then
      # Every window closed: a second start hands the base to the running vek, which opens it.
      "$vek" "$dir/base.vkx" >>"$dir/second.log" 2>&1
      reopened=$((reopened + 1))
      base_window >/dev/null || { finish; echo "soak: step $steps (seed $seed): the base did not open again"; return 1; }
      continue
    fi
    xdotool windowactivate "$id" >/dev/null 2>&1
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null || echo WIDTH=100 HEIGHT=100)"
    kind=$((RANDOM % 10))
    case $kind in
    0 | 1 | 2) xdotool mousemove --window "$id" $((RANDOM % WIDTH)) $((RANDOM % HEIGHT)) click 1 2>/dev/null ;;
    3) xdotool mousemove --window "$id" $((RANDOM % WIDTH)) $((RANDOM % HEIGHT)) click --repeat 2 --delay 40 1 2>/dev/null ;;
    4 | 5 | 6) keys "${keyChoices[RANDOM % ${#keyChoices[@]}]}" ;;
    7) xdotool type --delay 20 "x$RANDOM" ;;
    *)
      local moves=() n
      for n in $(seq 1 $((RANDOM % 6))); do moves+=(Down); done
      menu $((RANDOM % 7)) Down "${moves[@]}" Return
      ;;
    esac
    steps=$((steps + 1))
    sleep 0.05
  done
  finish || { echo "soak: at the end (seed $seed): $problem"; return 1; }
  echo "soak: $steps random steps in $seconds s over $starts starts of vek and $reopened reopenings of the base (seed $seed), no crash"
}

# "Bank account", the lines template, opened and calculated; its window id goes to lines.
lines=""
open_bank_account() {
  local id
  id=$(base_window) && activate "$id"
  menu 4 Down Down Down Down Down Down Down Return  # Analyses > Bank account, past the five new analyses and one template
  lines=$(wait_window "Bank account") || { fail "no Bank account window"; return 1; }
  activate "$lines"
  keys Return  # Calculate, the default button
  sleep 1
}
# Points of the lines window: its view popup in the header bar, one item of the popup's list, a
# point of the chart, the histogram button of the options page, and the plot tool in the tool strip.
readonly viewPopup="172 39" popupItem=16 histogramButton="553 88" plotTool="309 40"
# The outline's Interest and Sort nodes, the interest page's first rate field, and on the sort page
# the order popup of the current key and the buttons that add and remove keys.
readonly interestNode="29 159" sortNode="29 177" positiveRate="262 67"
readonly sortOrderPopup="447 87" addSortKey="382 130" removeSortKey="512 130"
# The view popup's item below (+1) or above (-1) the current one, chosen by dragging onto it.
choose_view() {
  local step=$1
  eval "$(xdotool getmouselocation --shell)"
  xdotool mousemove --window "$lines" $viewPopup mousedown 1
  sleep 0.4
  xdotool mousemove_relative -- 0 $((step * popupItem))
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}
# The lines window: calculated, its balance chart zoomed, its histogram opened, a cards analysis made
# with the plot tool; back in the table, a sort key added on the sort page, turned over and removed,
# and an interest rate typed on the interest page before calculating again.
scenario_lines_window() {
  local histogram before cards
  start || return 1
  open_bank_account || return 1
  alive || { fail "vek died calculating the lines analysis"; return 1; }
  choose_view 1  # the balance chart
  sleep 0.5
  # A zoom: a rectangle dragged across the chart with the zoom tool.
  xdotool mousemove --window "$lines" 150 230 mousedown 1 mousemove --window "$lines" 250 260 \
    mousemove --window "$lines" 350 300 mouseup 1
  sleep 0.5
  "$shot" "$dir/zoomed.png" 2>/dev/null
  alive || { fail "vek died zooming the chart"; return 1; }
  xdotool mousemove --window "$lines" $histogramButton click 1
  histogram=$(wait_window "Histogram.*") || { fail "no histogram dialog"; return 1; }
  "$shot" "$dir/histogram.png" 2>/dev/null
  activate "$histogram"
  keys Return
  wait_gone "Histogram.*" || { fail "the histogram did not close"; return 1; }
  # The plot tool (the strip's third tool) on a day of the chart opens a cards analysis of it.
  activate "$lines"
  xdotool mousemove --window "$lines" $plotTool click 1
  sleep 0.3
  before=$(windows)
  xdotool mousemove --window "$lines" 300 260 click 1
  cards=$(wait_new_window "$before") || { fail "the plot tool opened no cards analysis"; return 1; }
  "$shot" "$dir/cards.png" 2>/dev/null
  activate "$lines"
  choose_view -1  # the table again
  alive || { fail "vek died making an analysis from a cell"; return 1; }
  # The sort page: a key added, turned to its second order, the rows sorted by it; then removed.
  click_in "$lines" "$sortNode"
  click_in "$lines" "$addSortKey"
  click_in "$lines" "$sortOrderPopup"
  keys Down Return
  sleep 0.5
  "$shot" "$dir/sorted.png" 2>/dev/null
  alive || { fail "vek died sorting the lines"; return 1; }
  click_in "$lines" "$removeSortKey"
  # The interest page: a rate on positive balances, then calculated again.
  click_in "$lines" "$interestNode"
  click_in "$lines" "$positiveRate"
  xdotool type --delay 40 "5"
  keys Tab
  click_in "$lines" "$calculateButton"
  sleep 1
  "$shot" "$dir/interest.png" 2>/dev/null
  alive || fail "vek died with an interest rate"
}

# "Turnover by cost centre" (a component-functions analysis of two income columns and their sum over
# cost centres and accounts) as a person uses it: calculated, sorted by clicks on a column's sort area,
# switched to the chart view and back, exported (the file holds the cost centres and the accounts
# under them), and a value cell double-clicked: the lines behind it open in a new window.
readonly functionsSort="215 193" functionsCell="180 237" functionsChartView="211 40" functionsTableView="184 40"
scenario_component_functions() {
  local id window before drilled dialog
  start || return 1
  open_turnover_by_cost_centre || return 1
  "$shot" "$dir/calculated.png" 2>/dev/null
  xdotool mousemove --window "$window" $functionsSort click 1  # sorted, falling
  sleep 0.5
  xdotool mousemove --window "$window" $functionsSort click 1  # rising
  sleep 0.5
  "$shot" "$dir/sorted.png" 2>/dev/null
  alive || { fail "vek died sorting"; return 1; }
  xdotool mousemove --window "$window" $functionsChartView click 1
  sleep 0.5
  xdotool mousemove --window "$window" $functionsTableView click 1
  sleep 0.5
  alive || { fail "vek died switching the view"; return 1; }
  before=$(windows)
  keys ctrl+e
  dialog=$(wait_new_window "$before") || { fail "no export dialog"; return 1; }
  activate "$dialog"
  keys ctrl+a
  xdotool type --delay 20 "$dir/exported.txt"
  keys Return
  wait_file_holds "$dir/exported.txt" "Shop floor" || { fail "the export does not hold the cost centres"; return 1; }
  grep -a -q "3010 Bicycle sales" "$dir/exported.txt" || fail "the export holds no account"
  activate "$window"
  before=$(windows)
  double_click "$window" "$functionsCell"
  drilled=$(wait_new_window "$before") || { fail "the double-click opened no analysis"; return 1; }
  "$shot" "$dir/drilled.png" 2>/dev/null
  alive || fail "vek died"
}

# "Sales by month" as a chart: the chart view chosen in the view popup and drawn; the plot tool on a
# bar of a month opens the analysis behind it; back in the table, a value cell's context menu makes a
# cards analysis of its function, and the cell clicked with the drill tool (the plot tool's button)
# asks what to open: Account, the third item, opens the month's accounts.
readonly monthsViewPopup="172 39" monthsPlotTool="309 40" monthsBar="300 300"
choose_months_view() {
  xdotool mousemove --window "$months" $monthsViewPopup mousedown 1
  sleep 0.4
  xdotool mousemove_relative -- 0 $(($1 * popupItem))
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}
scenario_time_functions_chart() {
  local before drilled cards
  start || return 1
  open_sales_by_month || return 1
  "$shot" "$dir/table.png" 2>/dev/null
  choose_months_view 1  # the chart
  "$shot" "$dir/chart.png" 2>/dev/null
  alive || { fail "vek died drawing the chart"; return 1; }
  cmp -s "$dir/table.png" "$dir/chart.png" && { fail "the chart view shows nothing new"; return 1; }
  click_in "$months" "$monthsPlotTool"
  before=$(windows)
  click_in "$months" "$monthsBar"
  drilled=$(wait_new_window "$before") || { fail "a click on a bar opened no analysis"; return 1; }
  "$shot" "$dir/drilled.png" 2>/dev/null
  activate "$months"
  choose_months_view -1  # the table again
  before=$(windows)
  xdotool mousemove --window "$months" $firstValue click 3
  sleep 0.5
  "$shot" "$dir/context.png" 2>/dev/null
  keys Up Up Up Up Up Return  # the grid's menu: New cards analysis, first of the five
  cards=$(wait_new_window "$before") || { fail "the cell's menu opened no cards analysis"; return 1; }
  "$shot" "$dir/cards.png" 2>/dev/null
  activate "$months"
  before=$(windows)
  click_in "$months" "$monthsPlotTool"
  click_in "$months" "$firstValue"
  "$shot" "$dir/chooser.png" 2>/dev/null
  keys Down Down Down Return  # Period, Company, Account
  wait_new_window "$before" >/dev/null || { fail "the drill chooser opened no analysis"; return 1; }
  "$shot" "$dir/accounts.png" 2>/dev/null
  alive || fail "vek died drilling from the time functions"
}

# "Turnover by cost centre" as a chart: the bars drawn beside the rows, zoomed by a band dragged with
# the zoom tool and by the shift-wheel, both zooms undone with the zoom-out tool; the legend's first
# entry (Bicycle sales) dragged behind its last (Income), after which the table's export holds the
# columns in the new order; printed from the chart view, and a column hidden from the legend's menu,
# after which the legend is what the chart view draws afresh; then the window resized.
readonly functionsZoomOutTool="281 40" functionsLegendFirst="185 200" functionsLegendAfterLast="410 200"
readonly functionsLegendFirstTitle="215 200"
# The chart view's header (left, top, width, height in the window): the legend and the gap before it.
readonly functionsHeaderBand=(2 191 600 18)
scenario_component_functions_chart() {
  local window before dialog
  start || return 1
  open_turnover_by_cost_centre || return 1
  "$shot" "$dir/table.png" 2>/dev/null
  xdotool mousemove --window "$window" $functionsChartView click 1
  sleep 0.5
  "$shot" "$dir/chart.png" 2>/dev/null
  alive || { fail "vek died drawing the chart"; return 1; }
  cmp -s "$dir/table.png" "$dir/chart.png" && { fail "the chart view shows nothing new"; return 1; }
  # A band dragged across the plot with the zoom-in tool.
  xdotool mousemove --window "$window" 330 240 mousedown 1 mousemove --window "$window" 380 240 \
    mousemove --window "$window" 450 240 mouseup 1
  sleep 0.5
  "$shot" "$dir/dragged.png" 2>/dev/null
  alive || { fail "vek died zooming by a drag"; return 1; }
  cmp -s "$dir/chart.png" "$dir/dragged.png" && fail "the dragged band zoomed nothing"
  # Shift and the wheel zoom in around the pointer.
  xdotool mousemove --window "$window" 400 240 keydown shift click 4 click 4 click 4 keyup shift
  sleep 0.5
  "$shot" "$dir/wheeled.png" 2>/dev/null
  alive || { fail "vek died zooming by the wheel"; return 1; }
  cmp -s "$dir/dragged.png" "$dir/wheeled.png" && fail "the wheel zoomed nothing"
  # The zoom-out tool's clicks restore the ranges before the wheel and before the drag.
  xdotool mousemove --window "$window" $functionsZoomOutTool click 1
  sleep 0.3
  click_in "$window" "400 240"
  "$shot" "$dir/undone-wheel.png" 2>/dev/null
  click_in "$window" "400 240"
  "$shot" "$dir/undone.png" 2>/dev/null
  alive || { fail "vek died undoing the zoom"; return 1; }
  cmp -s "$dir/wheeled.png" "$dir/undone-wheel.png" && fail "the zoom-out click undid nothing"
  cmp -s "$dir/undone-wheel.png" "$dir/undone.png" && fail "the second zoom-out click undid nothing"
  # The legend: Bicycle sales dragged behind Income.
  xdotool mousemove --window "$window" $functionsLegendFirst mousedown 1
  sleep 0.3
  xdotool mousemove --window "$window" 300 200
  sleep 0.2
  xdotool mousemove --window "$window" $functionsLegendAfterLast
  sleep 0.3
  xdotool mouseup 1
  sleep 1
  "$shot" "$dir/reordered.png" 2>/dev/null
  alive || { fail "vek died dragging a legend entry"; return 1; }
  xdotool mousemove --window "$window" $functionsTableView click 1
  sleep 0.5
  before=$(windows)
  keys ctrl+e
  dialog=$(wait_new_window "$before") || { fail "no export dialog"; return 1; }
  activate "$dialog"
  keys ctrl+a
  xdotool type --delay 20 "$dir/exported.txt"
  keys Return
  wait_file_holds "$dir/exported.txt" "3010 Bicycle sales" || { fail "the export holds no account"; return 1; }
  # Bicycle sales' row: its own sales (negative), no service income and their income, now in the
  # order service income, income, sales.
  grep -a -q -P "3010 Bicycle sales\t0\t155921\t-155921" "$dir/exported.txt" ||
    fail "the dragged legend entry did not move its column behind the last"
  # Back in the chart view it prints (with the column definitions above the bars); a right-click on
  # the legend's first title, beside its swatch, opens that column's menu, whose first command hides it.
  xdotool mousemove --window "$window" $functionsChartView click 1
  sleep 0.5
  print_from "$window" || return 1
  activate "$window"
  "$shot" "$dir/legend.png" 2>/dev/null
  xdotool mousemove --window "$window" $functionsLegendFirstTitle click 3
  sleep 0.5
  "$shot" "$dir/column-menu.png" 2>/dev/null
  keys Down Return
  sleep 1
  "$shot" "$dir/hidden.png" 2>/dev/null
  alive || { fail "vek died hiding a column from the legend"; return 1; }
  cmp -s "$dir/legend.png" "$dir/hidden.png" && fail "the legend's column menu hid nothing"
  # The legend after the hide is the one the chart view draws afresh: through the table view and back,
  # the header's band holds the same pixels (nothing of the hidden entry stays behind).
  xdotool mousemove --window "$window" $functionsTableView click 1
  sleep 0.5
  xdotool mousemove --window "$window" $functionsChartView click 1
  sleep 0.5
  # Where the window's origin is on the screen, as the pointer finds it (the window manager's frame
  # makes the window's own geometry unreliable here).
  local X Y SCREEN WINDOW
  xdotool mousemove --window "$window" 0 0
  eval "$(xdotool getmouselocation --shell)"
  "$shot" "$dir/rechart.png" "$dir/hidden.png" $((X + functionsHeaderBand[0])) $((Y + functionsHeaderBand[1])) \
    "${functionsHeaderBand[2]}" "${functionsHeaderBand[3]}" 2>>"$dir/compared.log" ||
    fail "the legend after the hide is not what the chart view draws afresh"
  # Wider and taller, the window draws its legend and header whole again.
  xdotool windowsize "$window" 900 560
  sleep 1
  "$shot" "$dir/resized.png" 2>/dev/null
  alive || fail "vek died"
}

# "Accounts by cost centre" in its chart view set from its panel: the Options page's totals bars
# switched off and sector labels with a decimal chosen, the chart column's title popup charting the
# positive amounts (the Return that chooses it must leave the popup alive), then a wedge clicked; each
# change redraws the chart, and the saved base keeps the settings in the template.
# In the window: the outline's Options node, its totals bars check box and labels popup, and the chart
# column's kind popup in the header.
readonly componentsOptionsNode="29 123" componentsTotalsBars="121 145" componentsLabelsPopup="261 125"
readonly componentsChartKind="256 200" componentsPositiveWedge="423 281"
scenario_components_chart_settings() {
  start || return 1
  local window
  open_accounts_by_cost_centre || return 1
  keys Return  # Calculate, the default button
  sleep 1
  xdotool mousemove --window "$window" $chartViewSwitch click 1
  sleep 0.5
  "$shot" "$dir/chart.png" 2>/dev/null
  click_in "$window" "$componentsOptionsNode"
  "$shot" "$dir/options.png" 2>/dev/null
  click_in "$window" "$componentsTotalsBars"
  "$shot" "$dir/bars-off.png" 2>/dev/null
  alive || { fail "vek died switching the totals bars off"; return 1; }
  cmp -s "$dir/options.png" "$dir/bars-off.png" && fail "the totals bars' check box changed nothing"
  click_in "$window" "$componentsLabelsPopup"
  keys Down Return  # percentages with one decimal
  sleep 0.5
  "$shot" "$dir/labels.png" 2>/dev/null
  cmp -s "$dir/bars-off.png" "$dir/labels.png" && fail "the labels popup changed nothing"
  click_in "$window" "$componentsChartKind"
  keys P o Return  # the positive amounts
  sleep 0.5
  "$shot" "$dir/positive.png" 2>/dev/null
  alive || { fail "vek died charting the positive amounts"; return 1; }
  cmp -s "$dir/labels.png" "$dir/positive.png" && fail "the chart kind popup changed nothing"
  xdotool mousemove --window "$window" $componentsPositiveWedge click 1
  sleep 0.5
  "$shot" "$dir/wedge-clicked.png" 2>/dev/null
  alive || { fail "vek died on a click on a wedge"; return 1; }
  # The template keeps the labels with a decimal ("%D"), the bars off ("ZC") and the kind ("VP").
  save_base_holding "%D" || return 1
  grep -a -q "ZC" "$dir/base.vkx" || fail "the saved template does not switch the totals bars off"
  grep -a -q "VP" "$dir/base.vkx" || fail "the saved template does not keep the charted kind"
  return 0
}

# "Turnover by cost centre" with its settings: on the Level page a third level added, calculated and
# removed again; on the Options page the indent popup set to wide indents; then the drill tool (a
# click with Ctrl) on a value cell asks the breakdown, and projects, the last item, open the analysis
# of that cell by project in a new window.
readonly functionsLevelsNode="29 87" functionsOptionsNode="29 105" functionsIndentPopup="377 105"
choose_in_popup() {
  xdotool mousemove --window "$1" $2 mousedown 1
  xdotool mousemove_relative -- 0 $(($3 * popupItem))
  xdotool mouseup 1
}
scenario_component_functions_breakdown() {
  local id window before drilled
  start || return 1
  open_turnover_by_cost_centre || return 1
  click_in "$window" "$functionsLevelsNode"
  click_in "$window" "$componentsAddLevel"
  keys Return
  sleep 1
  "$shot" "$dir/levels.png" 2>/dev/null
  alive || { fail "vek died computing three levels"; return 1; }
  click_in "$window" "$componentsRemoveLevel"
  keys Return
  sleep 1
  click_in "$window" "$functionsOptionsNode"
  choose_in_popup "$window" "$functionsIndentPopup" 1  # narrow to wide indents
  "$shot" "$dir/indented.png" 2>/dev/null
  alive || { fail "vek died on the options page"; return 1; }
  before=$(windows)
  xdotool mousemove --window "$window" $functionsCell keydown ctrl click 1 keyup ctrl
  sleep 1
  "$shot" "$dir/breakdowns.png" 2>/dev/null
  keys Down Down Down Down Down Return  # No breakdown, then companies, accounts, cost centres, projects
  drilled=$(wait_new_window "$before") || { fail "the breakdown chosen opened no analysis"; return 1; }
  "$shot" "$dir/drilled.png" 2>/dev/null
  alive || fail "vek died drilling by a breakdown"
}

# "Turnover by cost centre" with columns of its own: a selection column added by its button, named on
# its page, narrowed to account 3010 in the full strip's row of the accounts and set to count lines;
# another selection column added by Edit > New (its key); a formula column added by its button whose
# formula is put together from the keyboard's lists (the column list gives "S", the item list "+",
# the column list "W"), and one more by Edit > New on its page; then calculated and saved: the base
# holds the columns as the template writes them.
readonly functionsNewSelection="198 70" functionsNewFormula="198 95" functionsName="220 65"
readonly functionsValueMode="650 106" functionsFormula="300 97" functionsCalculate="70 40"
readonly functionsAccountsRow="230 102"
scenario_component_functions_columns() {
  local id window
  start || return 1
  open_turnover_by_cost_centre || return 1
  click_in "$window" "$functionsNewSelection"
  "$shot" "$dir/selection.png" 2>/dev/null
  alive || { fail "vek died adding a selection column"; return 1; }
  xdotool mousemove --window "$window" $functionsName click 1 click 1 click 1
  sleep 0.3
  xdotool type --delay 40 "Lines"
  keys Tab
  sleep 0.5
  click_in "$window" "$functionsAccountsRow"
  xdotool type --delay 40 "3010"
  keys Tab
  sleep 0.5
  click_in "$window" "$functionsValueMode"
  keys Up Up Up Return  # from the sum up to the first mode, the count of lines
  sleep 0.5
  "$shot" "$dir/named.png" 2>/dev/null
  keys ctrl+m  # Edit > New Selection
  sleep 0.5
  "$shot" "$dir/new-selection.png" 2>/dev/null
  alive || { fail "vek died on the selection column's page"; return 1; }
  click_in "$window" "29 69"  # the result's node
  click_in "$window" "$functionsNewFormula"
  click_in "$window" "$functionsFormula"
  keys ctrl+Down
  sleep 0.5
  "$shot" "$dir/columns.png" 2>/dev/null
  keys Down Return  # the column list: S
  sleep 0.3
  keys alt+Down
  sleep 0.5
  "$shot" "$dir/items.png" 2>/dev/null
  keys Down Return  # the item list: +
  sleep 0.3
  keys End ctrl+Down
  sleep 0.5
  keys Down Down Return  # the column list: W
  sleep 0.3
  keys Tab
  sleep 0.5
  "$shot" "$dir/formula.png" 2>/dev/null
  alive || { fail "vek died editing the formula"; return 1; }
  click_in "$window" "$functionsCalculate"
  sleep 1
  "$shot" "$dir/calculated.png" 2>/dev/null
  keys ctrl+m  # Edit > New Formula
  sleep 0.5
  save_base_holding "FF.S+W"
  grep -a -q "VN.Lines" "$dir/base.vkx" || fail "the saved base does not hold the named selection column"
  grep -a -q -P "VN\tLines[\t\r](V[^\r]*\r)*VD2\t3010" "$dir/base.vkx" || fail "the saved base does not hold the column's account"
  grep -a -q "VM.CC" "$dir/base.vkx" || fail "the saved base does not hold the column's count of lines"
  grep -a -q -P "VN\tA[\t\r]" "$dir/base.vkx" || fail "the saved base does not hold the selection column of Edit > New"
  grep -a -q -P "FN\tF2[\t\r]" "$dir/base.vkx" || fail "the saved base does not hold the formula column of Edit > New"
  alive || fail "vek died"
}

# File > Import Setups > New Import Setup against a bank statement (semicolon-separated, line feeds,
# quoted texts, decimal commas): the sample file is chosen on the first page and its guessed format
# saved in the setup, the decimal comma chosen, the card date, the amount and the line text pointed
# at their fields, the group's company given as a constant picked from the cascading component popup,
# and the statement imported through the window; the setup is saved as its window closes, and the
# saved base holds the statement's twelve lines, its sum and the company constant.
# Points in the window: outline rows are 18 pixels apart from the first (their triangles at x 15),
# the page's controls stand right of the outline.
readonly setupRow0=35 setupRow1=53 setupRow2=71 setupRow3=89 setupRow4=107 setupRow6=143
readonly chooseSampleButton="231 81" importSampleButton="367 81" decimalPopup="309 61"
readonly firstPartField="250 38" newLineFieldsButton="231 45" setupRow7=161 constantChooser="290 120"
# Points a part's field at a field of the records: the row's page is shown, field 1 of its first part
# takes the number.
point_field_at() {
  click_in "$id" "70 $1"
  click_in "$id" "$firstPartField"
  xdotool type --delay 40 "$2"
  keys Tab
  sleep 0.3
}
scenario_import_setup_bank() {
  start || return 1
  local id dialog before notice statement=$dir/bank-statement.csv
  cp "$(dirname "$0")/../fixtures/editors/bank-statement.csv" "$statement"
  menu 1 Down Up Up Right Return
  id=$(wait_window "Import Setup") || { fail "no import setup window"; return 1; }
  activate "$id"
  click_in "$id" "60 $setupRow0"
  before=$(windows)
  click_in "$id" "$chooseSampleButton"
  dialog=$(wait_new_window "$before") || { fail "Choose File opened no dialog"; return 1; }
  activate "$dialog"
  keys ctrl+l
  sleep 0.5
  xdotool type --delay 20 "$statement"
  sleep 0.5
  keys Return
  # The guess (records ending at LF, fields separated by ";") is saved in the setup.
  dialog=$(wait_window "Choose File: Import Setup") || { fail "no question about the guessed format"; return 1; }
  activate "$dialog"
  keys s
  wait_gone "Choose File: Import Setup" || { fail "the question about the guessed format stayed"; return 1; }
  activate "$id"
  # Setup and sample opened: Characters, whose decimal character goes from the point to the comma.
  click_in "$id" "15 $setupRow0"
  click_in "$id" "60 $setupRow1"
  click_in "$id" "$decimalPopup"
  keys Up Return
  sleep 0.3
  # Setup and sample closed again, Card fields opened: the card date is field 1.
  click_in "$id" "15 $setupRow0"
  click_in "$id" "15 $setupRow2"
  point_field_at $setupRow3 1
  click_in "$id" "15 $setupRow2"
  # New line fields: the first group, opened: the amount is field 3, the line text field 2.
  click_in "$id" "70 $setupRow3"
  click_in "$id" "$newLineFieldsButton"
  sleep 0.3
  click_in "$id" "15 $setupRow3"
  point_field_at $setupRow4 3
  point_field_at $setupRow6 2
  "$shot" "$dir/line-text.png" 2>/dev/null
  # The group's first dimension, Companies: its constant is its one company, picked from the cascade.
  click_in "$id" "70 $setupRow7"
  click_in "$id" "$constantChooser"
  sleep 0.3
  keys Down Return
  sleep 0.3
  "$shot" "$dir/company.png" 2>/dev/null
  # Back on the first page: Import imports the statement through the setup as it stands.
  click_in "$id" "70 $setupRow0"
  click_in "$id" "$importSampleButton"
  # The setup names no card key field, so the statement's dates share one card, and the import says
  # so; then it tells what it read and made.
  notice=$(wait_window "Import") || { fail "the import did not say that the dates went into one card"; return 1; }
  "$shot" "$dir/notice.png" 2>/dev/null
  activate "$notice"
  keys Return
  sleep 0.5
  notice=$(wait_window "Import") || { fail "the import did not tell what it made"; return 1; }
  "$shot" "$dir/summary.png" 2>/dev/null
  activate "$notice"
  keys Return
  wait_gone "Import" || { fail "OK left the import's notice open"; return 1; }
  alive || { fail "vek died importing"; return 1; }
  activate "$id"
  keys ctrl+w
  answer "Import Setup.*" Return || return 1
  wait_gone "Import Setup.*" || { fail "Save left the import setup window open"; return 1; }
  save_base_holding "Import Setup 1" || return 1
  grep -q "^lines	88\$" "$dir/summary.txt" || fail "the base does not hold the statement's 12 lines"
  grep -q "^sum	1	Amount	-3022.50\$" "$dir/summary.txt" || fail "the base's amounts do not sum to the statement's"
  # Base files end their lines with CR.
  tr '\r' '\n' <"$dir/base.vkx" | grep -a -q "^L1	TNB\$" || fail "the saved setup does not hold the company constant"
}


# "Sales by month": a value cell of "Sales" opens its row's page with its selection in the dimension
# strip; in the chart view the header shows the legend strip, and its first entry ("Sales") dragged
# onto the second moves "Sales" after "Bank"; the saved base holds the new order.
readonly monthsLegendFirst="60 201" monthsLegendSecond="300 201"
scenario_time_functions_legend() {
  start || return 1
  open_sales_by_month || return 1
  click_in "$months" "$firstValue"
  "$shot" "$dir/strip.png" 2>/dev/null
  alive || { fail "vek died showing the selection row's strip"; return 1; }
  choose_months_view 1  # the chart
  "$shot" "$dir/legend.png" 2>/dev/null
  xdotool mousemove --window "$months" $monthsLegendFirst mousedown 1
  sleep 0.2
  xdotool mousemove --window "$months" 180 201
  sleep 0.2
  xdotool mousemove --window "$months" $monthsLegendSecond
  sleep 0.2
  xdotool mouseup 1
  sleep 1
  "$shot" "$dir/moved.png" 2>/dev/null
  alive || { fail "vek died moving a legend entry"; return 1; }
  save_base_holding "VN.Bank" || return 1
  tr '\r' '\n' <"$dir/base.vkx" | grep -a -E "^VN.(Sales|Bank)" | head -1 | grep -q "Bank" ||
    fail "the legend entry dragged onto the next did not move its function after it"
}


# "Sales by month": a new formula row's page open, the title of "Sales" dragged down onto the formula
# field puts "Sales" into the formula; the saved base holds the new row with it.
readonly monthsSalesTitle="118 194" monthsFormulaField="264 106"
scenario_time_functions_formula_drag() {
  start || return 1
  open_sales_by_month || return 1
  click_in "$months" "$newFormula"
  xdotool mousemove --window "$months" $monthsSalesTitle mousedown 1
  sleep 0.2
  xdotool mousemove --window "$months" 200 160
  sleep 0.2
  xdotool mousemove --window "$months" $monthsFormulaField
  sleep 0.2
  xdotool mouseup 1
  sleep 1
  "$shot" "$dir/formula.png" 2>/dev/null
  alive || { fail "vek died dragging a title onto the formula"; return 1; }
  save_base_holding "FN.F1" || return 1
  tr '\r' '\n' <"$dir/base.vkx" | grep -a -A1 "^FN.F1" | grep -q "^FF.Sales\$" ||
    fail "the title dragged onto the formula did not put its name into it"
}

# Scenarios of one window or feature may live in a file of their own beside this one, on the helpers
# above.
for more in "$(dirname "$0")"/scenarios.d/*.sh; do
  [ -e "$more" ] && . "$more"
done

if [ "$mode" = soak ]; then
  soak "${7:-120}" "${8:-1}"
  exit $?
fi

passed=0
failed=0
again=0
# VEK_SCENARIOS (an extended regular expression) picks scenarios by name; by default all run. A
# scenario whose function is named on_demand_NAME (one that outlasts or outloads a shared machine's
# suite) runs only when VEK_SCENARIOS picks it.
# One run of a scenario in its own folder; its problem (empty when it passed) is left in `problem`,
# and a fault of vek itself (finish) in `vekFault`, whichever problem came first.
run_scenario() {
  rm -rf "$dir" "$out/$name.png"
  mkdir -p "$dir"
  problem=""
  vekFault=""
  "$function" || [ -n "$problem" ] || problem="failed"
  [ -n "$problem" ] && alive && describe_windows
  "$shot" "$out/$name.png" 2>/dev/null
  finish
}
list_scenarios() {
  declare -F | awk '{print $3}' | sed -n 's/^scenario_//p'
  [ -n "${VEK_SCENARIOS:-}" ] && declare -F | awk '{print $3}' | sed -n 's/^on_demand_//p'
}
for name in $(list_scenarios | sort | grep -E "^(${VEK_SCENARIOS:-.*})\$" |
              awk -v i="$group_index" -v n="$group_count" '(NR - 1) % n == i - 1'); do
  function=scenario_$name
  declare -F "$function" >/dev/null || function=on_demand_$name
  dir="$out/$name"
  echo "scenario $name"
  run_scenario
  # A step that met the screen otherwise than the person the scenario plays would (an input that the
  # waits could not order on a loaded machine) is run once more, and the first run stays beside it
  # and is named in the output; a crash, a sanitizer report or a bad status is never run again.
  if [ -n "$problem" ] && [ -z "$vekFault" ] && [[ $problem != *died* ]]; then
    first=$problem
    rm -rf "$dir.first" && mv "$dir" "$dir.first"
    [ -f "$out/$name.png" ] && mv "$out/$name.png" "$out/$name.first.png"
    echo "  the first run failed: $first (see $dir.first); run again"
    run_scenario
    [ -z "$problem" ] && again=$((again + 1))
  fi
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
    echo "  passed"
  else
    failed=$((failed + 1))
    echo "  FAILED: $problem (see $dir)"
  fi
done
echo "$passed passed ($again of them on a second run), $failed failed"
[ "$failed" = 0 ]
