# The desktop after a language switch and in its smaller questions, in English and one other
# language each: open windows read as fresh ones after the switch, a question's default button keeps
# the user's work, the question about an unknown code comes whole, a text import without a card key
# says where to give one, a dimension import tells its counts, a chart is exported whole and a cut
# cell is marked. Sourced by scenarios.sh, whose helpers it uses (and those of questions.sh,
# first-hour.sh, keys-and-titles.sh, figures.sh and charts-and-questions.sh). The pictures stay in each
# scenario's folder.

# Preferences > Language: the list opens on the system's item; the keys go down to the language
# (1 English, 4 Deutsch), then OK.
switch_language_to() {
  local downs=$1 before dialog
  activate "$(base_window)"
  before=$(windows)
  menu 0 Down Down Return  # VEK > Preferences...
  dialog=$(wait_new_window "$before") || { fail "no Preferences dialog"; return 1; }
  activate "$dialog"
  click_in "$dialog" "$preferencesLanguagePopup"
  # shellcheck disable=SC2046
  keys $(printf 'Down %.0s' $(seq 1 "$downs")) Return
  keys Return
  for _ in $(seq 1 100); do windows | grep -qx "$dialog" || break; sleep 0.1; done
}

# The Options page of "Sales by card" (calculated) as the picture NAME.png.
sales_options_picture() {
  open_sales_by_card || return 1
  click_in "$sales" "$cardsOptionsNode"
  xdotool mousemove 1279 1023
  content_picture "$sales" "$dir/$1.png"
}

# Whether two pictures hold the same pixels in the band from the top given to the one given.
band_pixels() {
  png_python "$1" "
print(''.join(pixel(x, y) for y in range($2, min($3, height)) for x in range(width)))"
}
same_band() {
  [ "$(band_pixels "$1" "$3" "$4")" = "$(band_pixels "$2" "$3" "$4")" ]
}

# The text of a number in the catalog of a language by the code LANGUAGE takes (English's catalog
# names each text's symbol before it).
catalog_word() {
  local catalog=$1
  [ "$catalog" = en ] && catalog=eng
  awk -F'\t' -v n="$2" '$1 == n { print $NF }' "$(dirname "${BASH_SOURCE[0]}")/../../../src/foundation/messages/texts/$catalog.txt" |
    sed 's/|.*//'
}

# Chooses a sample file in an import setup window with its Choose File... button (at the point
# given), and answers the question about a guessed format with Return when one comes.
choose_sample() {
  local id=$1 button=$2 file=$3 before dialog question
  before=$(windows)
  click_in "$id" "$button"
  dialog=$(wait_new_window "$before") || { fail "Choose File opened no dialog"; return 1; }
  activate "$dialog"
  keys ctrl+l
  sleep 0.5
  xdotool type --delay 20 "$file"
  sleep 0.5
  keys Return
  for _ in $(seq 1 100); do windows | grep -qx "$dialog" || break; sleep 0.1; done
  sleep 1
  question=$(new_window "$before")
  if [ -n "$question" ]; then
    activate "$question"
    keys Return
    for _ in $(seq 1 100); do windows | grep -qx "$question" || break; sleep 0.1; done
  fi
  activate "$id"
}

# Started in the first language with "Sales by card" and a new lines analysis open, switched to the
# second: the lines analysis is titled as one opened in the second language ("Lines analysis 1"
# became "Zeilenauswertung 1"), and the Options page of "Sales by card" (its date form, its captions,
# "Sort by:") is the one a run started in the second language shows. Before, the window kept its
# untitled title, "Sort by:" and the date style the first language gave it.
readonly cardsOptionsBand="40 200"
open_windows_follow() {
  local from=$1 to=$2 downs=$3 before lines expected
  rm -f "$dir/config/VEK/VEK Preferences"
  LANGUAGE=$to start || return 1
  sales_options_picture "fresh-$to" || return 1
  finish
  rm -f "$dir/config/VEK/VEK Preferences"
  LANGUAGE=$from start || return 1
  before=$(windows)
  menu 4 Down Down Return  # Analyses > Lines analysis
  lines=$(wait_new_window "$before") || { fail "no new lines analysis"; return 1; }
  sales_options_picture "before-$from" || return 1
  switch_language_to "$downs" || return 1
  activate "$sales"
  click_in "$sales" "$cardsOptionsNode"
  xdotool mousemove 1279 1023
  content_picture "$sales" "$dir/switched-$from-$to.png" || return 1
  expected="$(catalog_word "$to" 2548) 1"
  [ "$(xdotool getwindowname "$lines")" = "$expected" ] ||
    fail "after the switch the new lines analysis is titled \"$(xdotool getwindowname "$lines")\", not \"$expected\""
  # shellcheck disable=SC2086
  same_band "$dir/fresh-$to.png" "$dir/switched-$from-$to.png" $cardsOptionsBand ||
    fail "the Options page after the switch from $from differs from a fresh one in $to (switched-$from-$to.png, fresh-$to.png)"
  alive || fail "vek died"
}
scenario_open_windows_follow_a_language_switch() {
  open_windows_follow en de 4 || return 1
  finish
  open_windows_follow de en 1
}

# A new import setup's sample file chosen: the question whether to keep the guessed format is
# answered by Return, its default button, which keeps the guess (records ending at LF, fields
# separated by ";"); the saved setup holds it. Return threw the guess away.
guess_taken_by_return() {
  local language=$1 id before dialog question statement=$dir/bank-statement.csv
  cp "$(dirname "${BASH_SOURCE[0]}")/../../fixtures/editors/bank-statement.csv" "$statement"
  LANGUAGE=$language start || return 1
  before=$(windows)
  menu 1 Down Up Up Right Return  # File > Import Setups > New Import Setup
  id=$(wait_new_window "$before") || { fail "no import setup window"; return 1; }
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
  # The chooser may still be showing when the question comes: the question is the window besides
  # the base and the setup once the chooser is gone, else the picture is of a window going away.
  for _ in $(seq 1 100); do windows | grep -qx "$dialog" || break; sleep 0.1; done
  question=$(poll_id windows_besides "$(base_window)" "$id") || { fail "no question about the guessed format"; return 1; }
  activate "$question"
  content_picture "$question" "$dir/guess-$language.png"
  keys Return
  for _ in $(seq 1 100); do windows | grep -qx "$question" || break; sleep 0.1; done
  activate "$id"
  before=$(windows)
  keys ctrl+w
  question=$(wait_new_window "$before") || { fail "no save question"; return 1; }
  activate "$question"
  keys Return
  for _ in $(seq 1 100); do windows | grep -qx "$id" || break; sleep 0.1; done
  save_base_holding "##ImportSetup" || return 1
  tr '\r' '\n' <"$dir/base.vkx" | sed -n '/^##ImportSetup/,/^$/p' >"$dir/setup-$language.txt"
  grep -q -x "$(printf 'S\t59')" "$dir/setup-$language.txt" || fail "Return did not keep the guessed separator (setup-$language.txt)"
  grep -q -x "$(printf 'T\t10')" "$dir/setup-$language.txt" || fail "Return did not keep the guessed record end (setup-$language.txt)"
}
scenario_guessed_format_is_kept_by_return() {
  guess_taken_by_return en || return 1
  finish
  guess_taken_by_return sv
}

# The card 240115-001, opened from "Sales by card" (its first line's Account cell current, its text
# selected): "QQ" typed over it and Return: the question about the unknown code comes drawn whole on
# a loaded machine, titled by what it asks (its card after it), its sentence wrapped inside the
# dialog. It was titled ": 240115-001", its sentence ran past the dialog's edge, and it stayed a blank
# frame for seconds.
unknown_code_question() {
  local language=$1 card before question title expected
  LANGUAGE=$language start --user ABC || return 1
  open_sales_by_card || return 1
  double_click "$sales" "$lineText"
  card=$(wait_window "240115-001") || { fail "the double-click opened no card"; return 1; }
  poll_id active_window "$card" >/dev/null || activate "$card"
  content_picture "$card" "$dir/card-$language.png"
  xdotool type --delay 40 "QQ"
  load_the_machine
  before=$(windows)
  keys Return
  question=$(wait_new_window "$before") || { unload_the_machine; fail "no question about the unknown code"; return 1; }
  # Its OK stays dimmed while the code names nothing: Cancel is the button to see.
  drawn_whole "$question" 1 "question-$language"
  local status=$?
  unload_the_machine
  [ "$status" = 0 ] || return 1
  title=$(xdotool getwindowname "$question")
  expected="$(catalog_word "$language" 3962): 240115-001"
  [ "$title" = "$expected" ] || fail "the question is titled \"$title\", not \"$expected\""
  # No ink in the dialog's right margin beside the sentence: it is wrapped inside.
  local inked
  inked=$(png_python "$dir/question-$language.png" "
dark = lambda x, y: max(int(pixel(x, y)[i:i + 2], 16) for i in (0, 2, 4)) < 90
print(sum(1 for y in range(8, 50) for x in range(width - 14, width) if dark(x, y)))")
  [ "${inked:-1}" = 0 ] || fail "the question's sentence runs into the dialog's edge (question-$language.png)"
  activate "$question"
  keys Escape
  for _ in $(seq 1 100); do windows | grep -qx "$question" || break; sleep 0.1; done
  close_card_without_saving "$card" "$language"
}
scenario_unknown_code_question_comes_whole() {
  unknown_code_question en || return 1
  finish
  unknown_code_question sv
}

# The example with an import setup "Bank" for the bank statement that names no card key field.
bank_setup_base() {
  perl -pe 's/\r##Templates\r/\r##ImportSetup\tBank\rA\tUTF-8\rT\t10\rS\t59\rD\t44\rLI\tF1\rL1\tTNB\rLVA\tF3\r\r##Templates\r/' \
    "$1" >"$2"
}

# The setup "Bank" opened (File > Import Setups > Bank) and its Import chosen with the statement: the
# import says that the records went into one card, in the window's words, and the window then shows
# its page "Record kinds" (the outline's second row, selected). The message named the key "LX".
import_without_card_key() {
  local language=$1 id before dialog notice statement=$dir/bank-statement.csv
  cp "$(dirname "${BASH_SOURCE[0]}")/../../fixtures/editors/bank-statement.csv" "$statement"
  bank_setup_base "$base" "$dir/bank.vkx"
  local base="$dir/bank.vkx"
  LANGUAGE=$language start || return 1
  before=$(windows)
  menu 1 Down Up Up Right Down Return  # File > Import Setups > Bank (the arrows pass over the divider)
  id=$(wait_new_window "$before") || { fail "no import setup window for Bank"; return 1; }
  activate "$id"
  click_in "$id" "60 $setupRow0"
  choose_sample "$id" "$chooseSampleButton" "$statement" || return 1
  before=$(windows)
  click_in "$id" "$importSampleButton"
  notice=$(wait_new_window "$before") || { fail "the import did not say that the dates went into one card"; return 1; }
  content_picture "$notice" "$dir/merged-$language.png"
  activate "$notice"
  keys Return
  for _ in $(seq 1 100); do windows | grep -qx "$notice" || break; sleep 0.1; done
  notice=$(wait_new_window "$before") || { fail "the import did not tell its counts"; return 1; }
  activate "$notice"
  keys Return
  for _ in $(seq 1 100); do windows | grep -qx "$notice" || break; sleep 0.1; done
  activate "$id"
  xdotool mousemove 1279 1023
  content_picture "$id" "$dir/record-kinds-$language.png" || return 1
  # The selected row of the outline is drawn on blue: the second row's band, not the first's.
  local darker
  darker=$(png_python "$dir/record-kinds-$language.png" "
blue = lambda x, y: int(pixel(x, y)[4:6], 16) - int(pixel(x, y)[0:2], 16) > 40
ink = lambda top: sum(1 for y in range(top - 5, top + 5) for x in range(10, 110) if blue(x, y))
print('second' if ink($setupRow1) > ink($setupRow0) else 'first')")
  [ "$darker" = second ] || fail "after the import the window does not show its page of record kinds (record-kinds-$language.png)"
  quit_without_saving "$language"
}
scenario_text_import_without_card_key_shows_where() {
  import_without_card_key en || return 1
  finish
  import_without_card_key de
}

# The dimension editor's Import Setup... button, a file of two accounts chosen as its sample, then
# its Import: the import tells what it read and made, as a text import does. It said nothing.
# Points of the dimension import setup window: its Choose File... and Import buttons.
readonly dimensionChooseSample="207 59" dimensionImportSample="342 59"
dimension_import_counts() {
  local language=$1 setupButton="298 41" accounts id before notice file=$dir/accounts.txt
  printf '9001\tZebra one\n9002\tZebra two\n' >"$file"
  LANGUAGE=$language start || return 1
  keys ctrl+2
  accounts=$(wait_window "Accounts") || { fail "no dimension editor"; return 1; }
  activate "$accounts"
  before=$(windows)
  click_in "$accounts" "$setupButton"
  id=$(wait_new_window "$before") || { fail "no dimension import setup"; return 1; }
  activate "$id"
  content_picture "$id" "$dir/dimension-setup-$language.png"
  choose_sample "$id" "$dimensionChooseSample" "$file" || return 1
  before=$(windows)
  click_in "$id" "$dimensionImportSample"
  notice=$(wait_new_window "$before") || { fail "the dimension import told nothing"; return 1; }
  content_picture "$notice" "$dir/dimension-counts-$language.png"
  activate "$notice"
  keys Return
  alive || { fail "vek died"; return 1; }
  quit_without_saving "$language"
}
scenario_dimension_import_tells_its_counts() {
  dimension_import_counts en || return 1
  finish
  dimension_import_counts sv
}

# "Accounts by cost centre" in its chart view at its first size, exported as PNG: the picture holds
# every row, its foot clear of ink. It was the part the window showed, cut through its last row.
chart_exported_whole() {
  local language=$1 before dialog picture window
  LANGUAGE=$language start || return 1
  open_accounts_by_cost_centre || return 1
  keys Return  # Calculate, the default button
  sleep 1
  xdotool mousemove --window "$window" $chartViewSwitch click 1
  sleep 0.5
  content_picture "$window" "$dir/window-$language.png"
  before=$(windows)
  activate "$window"
  keys ctrl+e
  dialog=$(wait_new_window "$before") || { fail "no export dialog"; return 1; }
  activate "$dialog"
  keys ctrl+a
  picture="$dir/chart-$language.png"
  xdotool type --delay 20 "$picture"
  keys Return
  for _ in $(seq 1 100); do [ -s "$picture" ] && break; sleep 0.1; done
  [ -s "$picture" ] || { fail "the chart was not exported"; return 1; }
  local foot
  foot=$(png_python "$picture" "
dark = lambda x, y: max(int(pixel(x, y)[i:i + 2], 16) for i in (0, 2, 4)) < 160
print(sum(1 for y in range(height - 3, height) for x in range(width) if dark(x, y)), width, height)")
  echo "  exported chart: $foot (ink at the foot, width, height)"
  [ "${foot%% *}" = 0 ] || fail "the exported chart is cut through a row at its foot ($picture)"
}
scenario_chart_is_exported_whole() {
  chart_exported_whole en || return 1
  finish
  chart_exported_whole sv
}

# The key of a question's Don't Save in the language: "d", Swedish "Spara inte" "i", German "Nicht
# speichern" "n".
dont_save_key() {
  case $1 in
  sv) echo i ;;
  de) echo n ;;
  *) echo d ;;
  esac
}

# Quits with Ctrl+Q, answering every question Don't Save in the language (finish knows only the
# English titles); finish then checks how vek ended.
quit_without_saving() {
  local before question key
  key=$(dont_save_key "$1")
  activate "$(base_window)"
  before=$(windows)
  keys ctrl+q
  # Each question that comes is answered, again while it stays (a key given while it was still
  # coming up is lost).
  for _ in $(seq 1 100); do
    alive || return 0
    question=$(new_window "$before")
    if [ -n "$question" ]; then
      activate "$question"
      keys "$key"
    fi
    sleep 0.3
  done
}

# Closes an edited card and answers its question Don't Save by the key of that button in the
# language ("d", Swedish "Spara inte" "i").
close_card_without_saving() {
  local before question key
  key=$(dont_save_key "$2")
  activate "$1"
  before=$(windows)
  keys ctrl+w
  for _ in $(seq 1 150); do
    windows | grep -qx "$1" || return 0
    question=$(new_window "$before")
    if [ -n "$question" ]; then
      activate "$question"
      keys "$key"
      before=$(windows)
    fi
    sleep 0.1
  done
  fail "the card did not close"
}

# The card 240115-001: its first line's text typed over with "Paid by cardZebra", wider than its
# cell, and left with Tab: the cell shows the text's start and the cut mark "…" (three dots on the
# line's foot, after the last letter shown). It showed "Paid by cardZ" with no mark, as if that were
# the text. Point: the first line's band in the card window.
readonly cardFirstLineTop=106 cardFirstLineBottom=119 cardLineTextLeft=282
cut_cell_marked() {
  local language=$1 card marks
  LANGUAGE=$language start --user ABC || return 1
  open_sales_by_card || return 1
  double_click "$sales" "$lineText"
  card=$(wait_window "240115-001") || { fail "the double-click opened no card"; return 1; }
  poll_id active_window "$card" >/dev/null || activate "$card"
  keys Tab
  xdotool type --delay 40 "Paid by cardZebra"
  keys Tab
  xdotool mousemove 1279 1023
  content_picture "$card" "$dir/cut-$language.png" || return 1
  # The text's ink in its cell, up to the column's right edge (the line down the whole of the column
  # titles); its last 8 columns hold ink only on the line's foot (at most 3 rows), as the dots of the
  # mark do and no letter does.
  marks=$(png_python "$dir/cut-$language.png" "
top, bottom, left = $cardFirstLineTop, $cardFirstLineBottom, $cardLineTextLeft
dark = lambda x, y: max(int(pixel(x, y)[i:i + 2], 16) for i in (0, 2, 4)) < 110
ruled = lambda x: all(max(int(pixel(x, y)[i:i + 2], 16) for i in (0, 2, 4)) < 150 for y in range(top - 28, top - 16))
right = next((x for x in range(left + 1, width) if ruled(x)), width)
inked = lambda x: [y for y in range(top, bottom) if dark(x, y)]
last = next((x for x in range(right - 2, left, -1) if inked(x)), None)
if last is None:
    print('none')
else:
    rows = sorted({y for c in range(last - 7, last + 1) for y in inked(c)})
    print('mark' if rows and rows[-1] - rows[0] <= 2 else 'letters', last, rows)")
  echo "  $language: $marks"
  [[ $marks == mark* ]] || fail "the cut cell text ends without the cut mark in $language (cut-$language.png: $marks)"
  close_card_without_saving "$card" "$language"
}
scenario_cut_cell_text_is_marked() {
  cut_cell_marked en || return 1
  finish
  cut_cell_marked sv
}
