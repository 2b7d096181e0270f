# The program as a German and a Finnish user see it, their language taken from the locale: the base's
# status window, an analysis window calculated and its selection page, and the Preferences dialog, each
# kept as a picture (status.png, analysis.png, selection.png, preferences.png in the scenario's
# folder). The dialog's title is the language's own, naming no base; the analysis writes its amounts as
# the language does; the selection's From and To read the unit's word alone ("Datei", "Tiedosto"), and
# its captions stand clear of their rows.
# Point: the first node (Selection) of the cards analysis's outline.
readonly cardsSelectionNode="29 71"

# The text of a number in a language's catalog.
catalog_text() {
  grep -P "^$2\t" "$(dirname "${BASH_SOURCE[0]}")/../../../src/foundation/messages/texts/$1.txt" | cut -f2 |
    sed 's/|.*//'
}

language_windows() {
  local language=$1 id before title expected
  LANGUAGE=$language start || return 1
  id=$(base_window) || { fail "no status window"; return 1; }
  activate "$id"
  sleep 0.5
  "$shot" "$dir/status.png" 2>/dev/null
  open_sales_by_card || return 1
  "$shot" "$dir/analysis.png" 2>/dev/null
  click_in "$sales" "$cardsSelectionNode"
  sleep 0.5
  "$shot" "$dir/selection.png" 2>/dev/null
  id=$(base_window) && activate "$id"
  before=$(windows)
  menu 0 Down Down Return  # VEK > Preferences...
  id=$(wait_new_window "$before") || { fail "no Preferences dialog"; return 1; }
  sleep 0.5
  "$shot" "$dir/preferences.png" 2>/dev/null
  title=$(xdotool getwindowname "$id")
  expected=$(catalog_text "$language" 207)
  # The preferences are the program's, whichever window they were asked from: their title names no
  # base (it was "Preferences: base.vkx").
  [ "$title" = "$expected" ] || fail "the Preferences dialog is titled \"$title\", not \"$expected\""
  activate "$id"
  keys Escape
  alive || fail "vek died in $language"
}

scenario_german_windows() { language_windows de; }
scenario_finnish_windows() { language_windows fi; }
