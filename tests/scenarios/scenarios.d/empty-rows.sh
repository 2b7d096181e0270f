# Rows made by Return and left empty: a card and the dimension editor keep them only once something
# is typed into them. Sourced by scenarios.sh, whose helpers it uses. Before, the card saved a line
# with no account and the amount 0 (the example's 76 lines became 77), and the dimension editor
# asked to save a component it had named itself.

# The number of card lines in a base file, as vek-tool counts them.
lines_in() { "$tool" summary "$1" 2>/dev/null | awk -F'\t' '$1 == "lines" { print $2 }'; }

# A line text typed into a card, then Return twice in the card's rows, then File > Save: the saved
# base holds the typed text and as many lines as before.
scenario_card_return_adds_no_line() {
  local marker=Zebra$RANDOM before
  before=$(lines_in "$base")
  [ -n "$before" ] || { fail "vek-tool cannot count the example's lines"; return 1; }
  start --user ABC || return 1
  type_into_card "$marker" || return 1
  keys Return Return
  keys ctrl+s
  wait_file_holds "$dir/base.vkx" "$marker" || { fail "Ctrl+S in the card window did not save the card"; return 1; }
  [ "$(lines_in "$dir/base.vkx")" = "$before" ] ||
    fail "the saved base holds $(lines_in "$dir/base.vkx") lines, not $before: an empty row was saved"
  alive || fail "vek died"
}

# Return in the dimension editor makes a row with a code of its own; closing the editor with nothing
# typed asks nothing and leaves the base as it was.
scenario_dimension_editor_return_adds_no_component() {
  local id
  start || return 1
  keys ctrl+2
  id=$(wait_window Accounts) || { fail "no dimension editor"; return 1; }
  activate "$id"
  keys Tab Return
  keys ctrl+w
  sleep 0.5
  if [ -n "$(find_window "Close Window: Accounts")" ]; then
    answer Accounts d
    fail "closing the editor asked to save the empty row"
    return 1
  fi
  wait_gone Accounts || { fail "the editor did not close"; return 1; }
  [ -z "$(find_window "\\*base.vkx")" ] || fail "the empty row changed the base"
  alive || fail "vek died"
}
