# Questions and dialogs as a person meets them: the question the status window raises from its idle
# check when another program changed the base's file, answered by a click and by a key; every dialog
# and question of the menus drawn whole and answered, again and again, on a loaded machine; the
# popups of the dialogs chosen from with the mouse. Sourced by scenarios.sh, whose helpers it uses.

# The base's file changed by another program: its plural name of dimension 2 becomes "Konten", so
# that a base read again is told from the one kept. The status window looks at its file every 15
# seconds and asks, titled by what happened (it was titled "VEK " and nothing after); prints the
# question's id.
change_the_file_outside() {
  perl -pi -e 's/Accounts/Konten/' "$dir/base.vkx"
  touch -d "+1 minute" "$dir/base.vkx"
  local _ id
  for _ in $(seq 1 5); do
    id=$(wait_window "File Changed") && { echo "$id"; return 0; }
    alive || return 1
  done
  return 1
}

# Waits until the question is gone and the base's window takes the keyboard again; Ctrl+2 then opens
# the dimension editor under the name given.
question_answered() {
  local question=$1 editor=$2 id
  for _ in $(seq 1 100); do
    windows | grep -qx "$question" || break
    sleep 0.1
  done
  windows | grep -qx "$question" && { fail "the question of the changed file stayed after its answer"; return 1; }
  id=$(base_window) || { fail "the base window went away"; return 1; }
  activate "$id"
  keys ctrl+2
  wait_window "$editor" >/dev/null || fail "after the answer Ctrl+2 opened no \"$editor\""
}

# OK, clicked: the base stays as it was in the program.
scenario_file_changed_question_answered_by_click() {
  local question X Y WIDTH HEIGHT SCREEN
  start || return 1
  question=$(change_the_file_outside) || { fail "no question after the file changed"; return 1; }
  "$shot" "$dir/question.png" 2>/dev/null
  eval "$(xdotool getwindowgeometry --shell "$question")"
  # OK is the rightmost button, its right edge 15 pixels in from the window's.
  xdotool mousemove --window "$question" $((WIDTH - 45)) $((HEIGHT - 24)) click 1
  question_answered "$question" Accounts
}

# Read Again, by its initial: the base is read from the changed file.
scenario_file_changed_question_answered_by_key() {
  local question
  start || return 1
  question=$(change_the_file_outside) || { fail "no question after the file changed"; return 1; }
  activate "$question"
  keys r
  question_answered "$question" Konten
}

# --- dialogs drawn whole on a loaded machine ----------------------------------------------------------

# The push buttons in a picture of a window's content: boxes 19 to 22 pixels high and at least 36
# wide, framed by a darker line above and below a light inside that holds a label's dark pixels.
# A window shown before it was drawn (all one colour) has none. Prints their count.
buttons_in_picture() {
  png_python "$1" '
def shade(x, y):
    p = pixel(x, y)
    return int(p[0:2], 16) + int(p[2:4], 16) + int(p[4:6], 16)
frame = [[shade(x, y) < 500 for x in range(width)] for y in range(height)]
light = [[shade(x, y) >= 650 for x in range(width)] for y in range(height)]
found = []
for y in range(height - 19):
    x = 0
    while x < width:
        if not frame[y][x]:
            x += 1
            continue
        start = x
        while x < width and frame[y][x]:
            x += 1
        left, right = start + 3, x - 3
        if right - left < 30:
            continue
        for h in range(18, 22):
            if y + h >= height or not all(frame[y + h][left:right]):
                continue
            inside = range(y + 3, y + h - 2)
            if not all(light[v][left] and light[v][right - 1] for v in inside):
                continue
            if not any(shade(u, v) < 250 for v in inside for u in range(left, right)):
                continue
            if not any(abs(fy - y) < 4 and abs(fx - start) < 4 for fy, fx in found):
                found.append((y, start))
            break
print(len(found))
'
}

# The window's content as the X server places it: "LEFT TOP WIDTH HEIGHT".
content_rect() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                           /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}

# Checks that the modal window given shows at least the number of buttons given once vek has served
# its opening (the waits of every input), keeping its picture as NAME-ROUND.png.
drawn_whole() {
  local id=$1 least=$2 picture=$dir/$3.png found look
  # What was wrong stayed wrong: an empty window stayed empty. On a machine loaded past its processors
  # the first drawing can come after vek, the X server and the window manager have looked quiet, so
  # the window is looked at again for a few seconds before it counts as empty.
  for look in $(seq 1 10); do
    settle
    # shellcheck disable=SC2046
    "$shot" "$picture" --crop $(content_rect "$id") 2>/dev/null || { fail "no picture of $3"; return 1; }
    found=$(buttons_in_picture "$picture")
    if [ "${found:-0}" -ge "$least" ]; then
      [ "$look" -gt 1 ] && echo "  $3 was drawn whole at look $look"
      return 0
    fi
    sleep 0.5
  done
  fail "$3 came up without its buttons and stayed so ($found of $least seen; $(content_rect "$id" | awk '{print $3 "x" $4}'))"
}

# One dialog or question of the table below, ROUNDS times: opened, drawn whole, answered, gone.
# Arguments: the name, the buttons it has at least, the answer's keys, the command that opens it.
open_and_answer() {
  local name=$1 least=$2 answer=$3 round before id
  shift 3
  for round in $(seq 1 "${VEK_DIALOG_ROUNDS:-20}"); do
    before=$(windows)
    "$@"
    id=$(wait_new_window "$before") || { fail "$name did not open (round $round)"; return 1; }
    drawn_whole "$id" "$least" "$name-$round" || return 1
    # A modal window has the keyboard as it comes; it is given it only when it came without.
    [ -n "$(active_window "$id")" ] || activate "$id"
    keys $answer
    for _ in $(seq 1 100); do windows | grep -qx "$id" || break; sleep 0.1; done
    windows | grep -qx "$id" && { fail "$name stayed after \"$answer\" (round $round)"; return 1; }
  done
  alive || fail "vek died opening $name"
}

from_base_window() {
  local id
  id=$(base_window) && { [ -n "$(active_window "$id")" ] || activate "$id"; }
  "$@"
}
# The card's close question is asked of an edited card, the editor's of an edited editor.
close_window_of() {
  local id
  id=$(wait_window "$1") && activate "$id"
  menu 5 Down Return  # Window > Close Window
}

# A CPU-bound helper for each of the processors asked for (VEK_LOAD_HELPERS, 3 unless told) runs
# beside vek while the scenario does.
loaders=""
load_the_machine() {
  local _
  for _ in $(seq 1 "${VEK_LOAD_HELPERS:-3}"); do
    (while :; do :; done) &
    loaders="$loaders $!"
  done
}
unload_the_machine() {
  # shellcheck disable=SC2086
  [ -n "$loaders" ] && kill $loaders 2>/dev/null
  loaders=""
}

# Every dialog and question the menus of the base, a card and an editor open, 20 times each on a
# loaded machine: each time its buttons are on the screen once vek has served the opening, and it
# answers. Before, some came up as an empty window of 316 x 48 that stayed so.
dialogs_under_load() {
  start --user ABC || return 1
  open_and_answer Preferences 2 Escape from_base_window menu 0 Down Down Return || return 1
  open_and_answer "Base Options" 2 Escape from_base_window menu 3 Down Up Up Up Return || return 1
  open_and_answer "Your Initials" 2 Escape from_base_window menu 3 Down Up Return || return 1
  type_into_card "Zebra$RANDOM" || return 1
  open_and_answer "card question" 4 Escape close_window_of 240115-001 || return 1
  from_base_window keys ctrl+2
  local editor
  editor=$(wait_window Accounts) || { fail "no dimension editor"; return 1; }
  activate "$editor"
  keys Tab
  xdotool type --delay 40 "Zebra$RANDOM"
  open_and_answer "editor question" 3 Escape close_window_of Accounts
}
# On a machine loaded far past its processors the window manager could be measured mid-framing, and
# a dialog placed from that measurement came up at 204 x 48 with nothing drawn (Your Initials).
scenario_dialogs_drawn_whole_under_load() {
  load_the_machine
  dialogs_under_load
  local status=$?
  unload_the_machine
  return $status
}

# --- popups in dialogs ------------------------------------------------------------------------------

# Presses at the first point of a window, drags through the second to the third and lets go there.
drag_in() {
  xdotool mousemove --window "$1" $2 mousedown 1
  xdotool mousemove --window "$1" $3
  sleep 0.2
  xdotool mousemove --window "$1" $4
  sleep 0.2
  xdotool mouseup 1
}

# The popups of Preferences and Base Options answer to the mouse as those of the document windows
# do: a click opens a list and a click on a row chooses it; a press dragged onto a row chooses it at
# the release. OK keeps the choices: the preferences file and the saved base hold them. Before, the
# lists opened but clicks and drags on their rows did nothing; only the keys chose.
# Points in Preferences: the Print popup ("In colour", its list's first row "Monochrome" 16 pixels
# above) and the Resolution popup ("*2", its first row "*1" above); in Base Options: the card number digits
# ("7343-123", two rows below five digits) and the first value field's decimals ("2", a row below 3).
readonly printPopup="350 37" printFirstRow="350 21" resolutionPopup="350 59" resolutionFirstRow="350 43"
readonly digitsPopup="150 29" digitsTwoDown="150 54" decimalsPopup="418 70" decimalsRowBelow="418 82"
scenario_popups_in_dialogs_answer_to_the_mouse() {
  local before dialog preferences="$dir/config/VEK/VEK Preferences"
  start || return 1
  before=$(windows)
  from_base_window menu 0 Down Down Return  # VEK > Preferences...
  dialog=$(wait_new_window "$before") || { fail "no Preferences dialog"; return 1; }
  activate "$dialog"
  click_in "$dialog" "$printPopup"
  "$shot" "$dir/print-list.png" 2>/dev/null
  click_in "$dialog" "$printFirstRow"
  drag_in "$dialog" "$resolutionPopup" "350 51" "$resolutionFirstRow"
  settle
  "$shot" "$dir/preferences.png" 2>/dev/null
  activate "$dialog"
  keys Return  # OK
  for _ in $(seq 1 100); do windows | grep -qx "$dialog" || break; sleep 0.1; done
  wait_file_holds "$preferences" "PixFactor" || { fail "the preferences were not written"; return 1; }
  tr '\r' '\n' <"$preferences" | grep -a -q -x "$(printf 'ColorPrint\t-')" ||
    fail "a click on the Print list's row did not choose it"
  tr '\r' '\n' <"$preferences" | grep -a -q -x "$(printf 'PixFactor\t1')" ||
    fail "a drag onto the Resolution list's row did not choose it"

  before=$(windows)
  from_base_window menu 3 Down Up Up Up Return  # Base > Base Options...
  dialog=$(wait_new_window "$before") || { fail "no Base Options dialog"; return 1; }
  activate "$dialog"
  drag_in "$dialog" "$digitsPopup" "150 41" "$digitsTwoDown"
  click_in "$dialog" "$decimalsPopup"
  click_in "$dialog" "$decimalsRowBelow"
  settle
  "$shot" "$dir/base-options.png" 2>/dev/null
  activate "$dialog"
  keys Return  # OK
  for _ in $(seq 1 100); do windows | grep -qx "$dialog" || break; sleep 0.1; done
  save_base_holding "CN" || return 1
  tr '\r' '\n' <"$dir/base.vkx" | grep -a -q -x "$(printf 'CN\t5')" || fail "a drag onto the Digits list's row did not choose it"
  tr '\r' '\n' <"$dir/base.vkx" | grep -a -q -x "$(printf 'CD\t3\t0')" || fail "a click on the Decimals list's row did not choose it"
  alive || fail "vek died choosing from the popups"
}
