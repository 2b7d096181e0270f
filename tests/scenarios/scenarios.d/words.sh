# The words of the windows in every language, as a person sees them: the pictures of the pages whose
# captions are longest in some language (the time functions' outline and Printing page, the card
# window, each page of a new save setup), kept as OUTDIR/pictures/words-CODE-NAME.png to be looked
# at. Sourced by scenarios.sh, whose helpers it uses (and pictures.sh's `picture`).

# The languages as the locale names them, in the order of the catalogs.
readonly wordsLanguages=(${WORDS_LANGUAGES:-en cs da nl et fi fr de it no sk es sv})
# The outline's Printing node of "Sales by month" (its seventh node), and the save setup window's
# first tab.
readonly monthsPrintingNode="29 177" saveSetupFirstTab="40 46"

# One language's pictures: "Sales by month" on its Printing page, a card, and the seven pages of a new
# save setup, stepped through from its first tab with the arrow key.
words_pictures() {
  local language=$1 card setup page
  LANGUAGE=$language start --user ABC || return 1
  open_sales_by_month || return 1
  click_in "$months" "$monthsPrintingNode"
  picture "words-$language-printing" "$months"
  open_sales_by_card || return 1
  double_click "$sales" "$lineText"
  card=$(wait_window "240115-001") || { fail "no card window in $language"; return 1; }
  picture "words-$language-card" "$card"
  activate "$card"
  keys ctrl+w
  wait_gone "240115-001" || { fail "the card stayed open in $language"; return 1; }
  activate "$(base_window)"
  local before
  before=$(windows)
  menu 1 Down Up Up Up Up Up Right Down Return  # File > Save Setups > New Save Setup...
  setup=$(wait_new_window "$before") || { fail "no save setup window in $language"; return 1; }
  activate "$setup"
  click_in "$setup" "$saveSetupFirstTab"
  for page in 1 2 3 4 5 6 7; do
    picture "words-$language-save-setup-$page" "$setup"
    keys Right
  done
  activate "$setup"
  keys ctrl+w
  alive || fail "vek died in $language"
}

# Thirteen languages of pictures outlast a loaded suite: run when named (VEK_SCENARIOS).
on_demand_words_in_every_language() {
  local language
  for language in "${wordsLanguages[@]}"; do
    echo "  $language"
    words_pictures "$language" || return 1
    finish
    [ -z "$problem" ] || return 1
  done
}

# The language switched while windows are open: English at the start, then Preferences > Language >
# Deutsch > OK. The pictures (words-switch-months.png, words-switch-cards.png) show "Sales by month"
# with its view popup reading "Tabelle" and its period column as wide as "Vorher 2024 Januar", and a
# cards analysis made afterwards, on its options page, with its dates in the German style.
# Points: the Preferences dialog's language popup, and a cards analysis's Options node.
readonly preferencesLanguagePopup="120 36" cardsOptionsNode="29 123"
scenario_words_after_switching_the_language() {
  local before cards
  LANGUAGE=en start || return 1
  open_sales_by_month || return 1
  switch_to_german || return 1
  activate "$months"
  picture words-switch-months "$months"
  activate "$(base_window)"
  before=$(windows)
  menu 4 Down Return  # Analyses > Cards analysis
  cards=$(wait_new_window "$before") || { fail "no new cards analysis"; return 1; }
  activate "$cards"
  click_in "$cards" "$cardsOptionsNode"
  picture words-switch-cards "$cards"
  alive || fail "vek died switching the language"
}
