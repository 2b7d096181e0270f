# The first hour of a new user, in English and in Swedish or German: figures of thirteen digits whole
# in the lines window, one date form after the language changes, the web users' names typed whole,
# and no question about a window nobody touched. Sourced by scenarios.sh, whose helpers it uses (and
# those of figures.sh, analysis-windows.sh, charts-and-questions.sh and questions.sh). The pictures
# stay in each scenario's folder.

# The example with a card of thirteen-digit amounts: -8 765 432 109 876.54 out of the bank (1930),
# the same into 2440.
huge_bank_base() {
  perl -pe 's/\r##Templates\r/\rC240118-050\tHuge bank out\rGNB\rL-8765432109876.54\t0\tHuge out\t1930\rL8765432109876.54\t0\tHuge in\t2440\tOFF\r\r##Templates\r/' \
    "$1" >"$2"
}

# "Bank account" on that base, its window at 1000 x 600 and calculated: every amount and balance of
# its exported table shows whole in the picture, sign and leading digits included (figures_in_picture);
# then it prints (in English). Before, the two figure columns kept 80 pixels: the line read "…109 876.54" and its
# balance "…106 251.54", their minus signs gone.
lines_figures_in() {
  local language=$1 found
  huge_bank_base "$base" "$dir/huge.vkx"
  local base="$dir/huge.vkx"
  LANGUAGE=$language start || return 1
  open_bank_account || return 1
  xdotool windowsize "$lines" 1000 600
  sleep 0.5
  export_window_to "$lines" "$dir/lines-$language.txt" || return 1
  activate "$lines"
  xdotool mousemove 1279 1023
  content_picture "$lines" "$dir/lines-$language.png" || return 1
  # The amount and the balance are the last two columns.
  found=$(figures_in_picture "$dir/lines-$language.png" "$dir/lines-$language.txt" "-2,-1") ||
    { fail "the picture does not read"; return 1; }
  echo "$found" >"$dir/marks-$language.txt"
  [ "$(echo "$found" | grep -c "^whole")" -gt 20 ] || { fail "too few figures found in the picture (see marks-$language.txt)"; return 1; }
  echo "$found" | grep -q "^CUT" && { fail "a figure is not shown whole in $language: $(echo "$found" | grep "^CUT" | head -1)"; return 1; }
  grep -q -- "-8765432109876" "$dir/lines-$language.txt" || fail "the export does not hold the huge line"
  # The print dialog is found by its English title.
  if [ "$language" = en ]; then print_from "$lines" || return 1; fi
  alive || fail "vek died"
}
scenario_lines_figures_are_whole_with_their_sign() {
  lines_figures_in en || return 1
  finish
  lines_figures_in sv
}

# The text of a popup in a picture: the dark ink of the band TOP..BOTTOM from LEFT on, past the first
# gap of 8 pixels or more (the caption before it), as rows of "#" and "." cut to the ink. Two popups
# showing the same text in one font give the same rows, wherever they stand.
popup_text_marks() {
  png_python "$1" "
top, bottom, left = map(int, '$2'.split())
dark = lambda x, y: max(int(pixel(x, y)[i:i + 2], 16) for i in (0, 2, 4)) < 90
inked = [x for x in range(left, width - 20) if any(dark(x, y) for y in range(top, bottom))]
# The caption, then the popup's text: the ink after the first wide gap.
start = next((b for a, b in zip(inked, inked[1:]) if b - a >= 8), None)
if start is None:
    print('none')
else:
    xs = [x for x in inked if x >= start]
    rows = [''.join('#' if dark(x, y) else '.' for x in range(xs[0], xs[-1] + 1)) for y in range(top, bottom)]
    print('|'.join(r for r in rows if '#' in r))
"
}

# The marks of the date popup on the Options page of a new cards analysis (Ctrl+F) in the window
# given, kept as the picture NAME.png.
readonly cardsOptionsNode="29 123" cardsDateBand="101 115 105"
cards_date_marks() {
  activate "$1"
  click_in "$1" "$cardsOptionsNode"
  xdotool mousemove 1279 1023
  sleep 0.5
  content_picture "$1" "$dir/$2.png" || return 1
  popup_text_marks "$dir/$2.png" "$cardsDateBand"
}

# Started in LANGUAGE, a new cards analysis open (Ctrl+F); Preferences > Language > Deutsch: the
# dialog's date popup changes at once, before OK. After OK that analysis shows the German date form,
# as one opened in German does (REFERENCE, its popup's marks), and no date form of the user's own
# was stored. Before, the dialog kept "YYMMDD" until it was opened again, and the analysis kept
# "JJJJ-MM-TT" (started in Swedish) or showed "JJMMTT" (started in English); Ctrl+F after the
# switch brings that same analysis forward.
# Points: the language popup of Preferences and its Deutsch row (the list opens with the system's
# item on the popup, English two rows below it); the date popup's band.
readonly preferencesLanguagePopup="140 37" preferencesDeutsch="140 117" preferencesDateBand="52 66 8"
dates_after_language_switch() {
  local language=$1 reference=$2 before dialog fresh marks shownFirst shownThen
  local preferences="$dir/config/VEK/VEK Preferences"
  # The language of the run before is not this one's.
  rm -f "$preferences"
  LANGUAGE=$language start || return 1
  before=$(windows)
  keys ctrl+f
  fresh=$(wait_new_window "$before") || { fail "Ctrl+F opened no cards analysis"; return 1; }
  before=$(windows)
  from_base_window menu 0 Down Down Return  # VEK > Preferences...
  dialog=$(wait_new_window "$before") || { fail "no Preferences dialog"; return 1; }
  activate "$dialog"
  content_picture "$dialog" "$dir/preferences-$language.png" || return 1
  shownFirst=$(popup_text_marks "$dir/preferences-$language.png" "$preferencesDateBand")
  click_in "$dialog" "$preferencesLanguagePopup"
  sleep 0.5
  click_in "$dialog" "$preferencesDeutsch"
  sleep 0.5
  content_picture "$dialog" "$dir/preferences-$language-deutsch.png" || return 1
  shownThen=$(popup_text_marks "$dir/preferences-$language-deutsch.png" "$preferencesDateBand")
  [ "$shownFirst" != "$shownThen" ] || fail "the dialog's date popup did not follow the language chosen"
  activate "$dialog"
  keys Return  # OK
  for _ in $(seq 1 100); do windows | grep -qx "$dialog" || break; sleep 0.1; done
  wait_file_holds "$preferences" "Language" || { fail "the preferences were not written"; return 1; }
  tr '\r' '\n' <"$preferences" | grep -a -q "^Dateformat" && fail "a date form of the user's own was stored"
  marks=$(cards_date_marks "$fresh" "cards-$language-deutsch") || return 1
  [ "$marks" = "$reference" ] ||
    fail "the analysis opened before the switch from $language shows another date form than one opened in German"
  alive || fail "vek died"
}
scenario_one_date_form_after_a_language_switch() {
  local reference before window
  LANGUAGE=de start || return 1
  before=$(windows)
  keys ctrl+f
  window=$(wait_new_window "$before") || { fail "Ctrl+F opened no cards analysis"; return 1; }
  reference=$(cards_date_marks "$window" "cards-de") || return 1
  [ -n "$reference" ] && [ "$reference" != none ] || { fail "no date popup found in cards-de.png"; return 1; }
  finish
  dates_after_language_switch en "$reference" || return 1
  finish
  dates_after_language_switch sv "$reference"
}

# File > Web Users...: the window opens with the first user's name selected; typed over (or after
# Ctrl+A, which selects the field's text), the name is the typed one whole. A password is typed, and
# Save stores the user: the saved base holds "U", the name and the password on one line. Before,
# Ctrl+A selected nothing in the field and the typed name went in front of the default
# ("U annaWeb User 1"), which a test that only looked for the typed text let pass.
web_user_typed_whole() {
  local language=$1 selectAll=$2 marker=Zebra$RANDOM editor before
  LANGUAGE=$language start || return 1
  before=$(windows)
  from_base_window menu 1 Down Up Up Up Up Up Up Return  # File > Web Users...
  editor=$(wait_new_window "$before") || { fail "no web users window"; return 1; }
  activate "$editor"
  content_picture "$editor" "$dir/web-users-$language.png" || return 1
  [ "$selectAll" = yes ] && keys End ctrl+a
  xdotool type --delay 40 "$marker"
  keys Tab
  xdotool type --delay 40 "pw$marker"
  keys Tab
  content_picture "$editor" "$dir/web-users-typed-$language.png" || return 1
  before=$(windows)
  keys ctrl+w
  local question
  question=$(wait_new_window "$before") || { fail "no question as the web users window closed"; return 1; }
  activate "$question"
  keys Return  # Save, the default button
  wait_gone "$(xdotool getwindowname "$editor")" || fail "Save left the web users window open"
  save_base_holding "$marker" || return 1
  web_user_line_holds "$marker"
}
scenario_web_user_names_are_typed_whole() {
  web_user_typed_whole en no || return 1
  finish
  web_user_typed_whole sv yes
}

# File > Web Users... closed at once (Ctrl+W) asks nothing, and neither does quitting: the first user
# the window shows ("Web User 1") is no change. A user named but given no password is not saved by
# the question's default button: a message says so, the window stays, and the base is as it was;
# with a password typed into the field that has the focus, Save stores the user. Before, the untouched
# window asked to save, and Return stored a user with no password.
# Types the text into the editor's focused field, closes the editor (Ctrl+W) and answers the question
# with its default button, Save.
type_and_save_in() {
  local before question
  activate "$1"
  xdotool type --delay 40 "$2"
  keys Tab
  before=$(windows)
  keys ctrl+w
  question=$(wait_new_window "$before") || { fail "no question as the web users window closed"; return 1; }
  activate "$question"
  keys Return
}
# The first of vek's visible windows other than those given.
windows_besides() { windows | grep -v -x -e "$1" -e "$2" | head -1; }
web_users_ask_only_for_changes() {
  local language=$1 marker=Zebra$RANDOM editor before question told name
  LANGUAGE=$language start || return 1
  before=$(windows)
  from_base_window menu 1 Down Up Up Up Up Up Up Return  # File > Web Users...
  editor=$(wait_new_window "$before") || { fail "no web users window"; return 1; }
  name=$(xdotool getwindowname "$editor")
  activate "$editor"
  before=$(windows)
  keys ctrl+w
  wait_gone "$name" || { fail "the untouched web users window did not close: $(new_window "$before" | xargs -r xdotool getwindowname)"; return 1; }
  unchanged
  # Open again and left as it came, it lets vek quit without a question.
  before=$(windows)
  from_base_window menu 1 Down Up Up Up Up Up Up Return
  editor=$(wait_new_window "$before") || { fail "no web users window"; return 1; }
  activate "$editor"
  before=$(windows)
  keys ctrl+q
  for _ in $(seq 1 200); do
    alive || break
    question=$(new_window "$before")
    [ -n "$question" ] && { fail "quitting asked: \"$(xdotool getwindowname "$question")\""; return 1; }
    sleep 0.1
  done
  alive && { fail "Ctrl+Q did not end vek"; return 1; }
  finish
  unchanged
  LANGUAGE=$language start || return 1
  # A user without a password.
  before=$(windows)
  from_base_window menu 1 Down Up Up Up Up Up Up Return
  editor=$(wait_new_window "$before") || { fail "no web users window"; return 1; }
  type_and_save_in "$editor" "$marker" || return 1
  # The message may come in the question's own window: it is whatever window is left beside the base
  # window and the editor.
  sleep 1
  told=$(poll_id windows_besides "$(base_window)" "$editor") || { fail "nothing said that the user has no password"; return 1; }
  content_picture "$told" "$dir/no-password-$language.png"
  activate "$told"
  keys Return
  for _ in $(seq 1 100); do [ -z "$(windows_besides "$(base_window)" "$editor")" ] && break; sleep 0.1; done
  [ -n "$(find_window "$name")" ] || { fail "the web users window closed with a user without a password"; return 1; }
  unchanged
  # The focus is in the user's password field.
  type_and_save_in "$editor" "pw$marker" || return 1
  wait_gone "$name" || fail "Save left the web users window open"
  save_base_holding "pw$marker" || return 1
  web_user_line_holds "$marker"
}
scenario_web_users_ask_only_for_changes() {
  web_users_ask_only_for_changes en || return 1
  finish
  web_users_ask_only_for_changes de
}
