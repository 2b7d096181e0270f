# The editors a person reaches from the File and Base menus, in Swedish and German: the import setup,
# the web users, the authorizations, a time scale and a dimension's import setup. Each is opened, kept
# as a picture (OUTDIR/pictures/editors-CODE-NAME.png, to be looked at), edited, closed through its
# question answered Save by its key ("s": Spara, Speichern), and the saved base holds the edit.
# Sourced by scenarios.sh, whose helpers it uses (and pictures.sh's `picture`).

# Runs the editor's steps (a function taking the language) in Swedish, then in German.
in_swedish_and_german() {
  "$1" sv || return 1
  finish
  "$1" de
}

# The window that opened from the command given; its id goes to `editor`.
editor=""
open_editor() {
  local before
  before=$(windows)
  "$@"
  editor=$(wait_new_window "$before") || { fail "\"$*\" opened no window"; return 1; }
  activate "$editor"
}

# Closes the editor with Ctrl+W and answers its question Save by "s"; the saved base then holds the
# text given.
close_editor_saving() {
  local before question
  activate "$editor"
  before=$(windows)
  keys ctrl+w
  question=$(wait_new_window "$before") || { fail "no question as the editor closed"; return 1; }
  activate "$question"
  "$shot" "$dir/question.png" 2>/dev/null
  keys s
  for _ in $(seq 1 100); do
    windows | grep -qx "$editor" || break
    sleep 0.1
  done
  windows | grep -qx "$editor" && { fail "Save by \"s\" left the editor open"; return 1; }
  alive || { fail "vek died saving the editor"; return 1; }
  save_base_holding "$1"
}

# File > Import Setups > New Import Setup: named on its first page.
import_setup_in() {
  local language=$1 name=Bank$RANDOM
  LANGUAGE=$language start || return 1
  open_editor menu 1 Down Up Up Right Return || return 1
  xdotool mousemove --window "$editor" 60 36 click 1
  sleep 0.5
  picture "editors-$language-import-setup" "$editor"
  xdotool mousemove --window "$editor" 300 38 click 1
  xdotool type --delay 40 "$name"
  close_editor_saving "$name"
}
scenario_import_setup_in_swedish_and_german() { in_swedish_and_german import_setup_in; }

# File > Web Users...: the focus is in the first user's name, which is typed over; a password below
# it. The saved base holds the name whole.
web_users_in() {
  local language=$1 marker=Zebra$RANDOM
  LANGUAGE=$language start || return 1
  open_editor menu 1 Down Up Up Up Up Up Up Return || return 1
  picture "editors-$language-web-users" "$editor"
  keys ctrl+a
  xdotool type --delay 40 "$marker"
  keys Tab
  xdotool type --delay 40 "pw$marker"
  keys Tab
  close_editor_saving "$marker" || return 1
  web_user_line_holds "$marker"
}
scenario_web_users_in_swedish_and_german() { in_swedish_and_german web_users_in; }

# File > Authorizations...: a user typed into a new entry.
authorizations_in() {
  local language=$1 marker=Zebra$RANDOM
  LANGUAGE=$language start || return 1
  open_editor menu 1 Down Up Up Up Up Up Up Up Return || return 1
  picture "editors-$language-authorizations" "$editor"
  xdotool mousemove --window "$editor" 300 123 click 1
  sleep 0.2
  xdotool type --delay 40 "$marker"
  keys Tab
  close_editor_saving "$marker"
}
scenario_authorizations_in_swedish_and_german() { in_swedish_and_german authorizations_in; }

# Base > Time Scales > Quarters: a text typed into its first field.
time_scale_in() {
  local language=$1 marker=Zebra$RANDOM
  LANGUAGE=$language start || return 1
  open_editor open_quarters || return 1
  picture "editors-$language-time-scale" "$editor"
  keys Tab
  xdotool type --delay 40 "$marker"
  close_editor_saving "$marker"
}
scenario_time_scale_in_swedish_and_german() { in_swedish_and_german time_scale_in; }

# The dimension editor's Import Setup... button (right of its view popup and Properties button, which
# the language widens) opens the dimension's import setup; a text typed into its first page's field.
# Point: the button's middle, below the window's menu bar.
dimension_import_setup_in() {
  local language=$1 setupButton="298 41" marker=Zebra$RANDOM accounts
  [ "$language" = de ] && setupButton="318 41"
  LANGUAGE=$language start || return 1
  keys ctrl+2
  accounts=$(wait_window "Accounts") || { fail "no dimension editor"; return 1; }
  activate "$accounts"
  open_editor click_in "$accounts" "$setupButton" || return 1
  sleep 0.5
  picture "editors-$language-dimension-import-setup" "$editor"
  alive || { fail "vek died opening the dimension's import setup"; return 1; }
  activate "$editor"
  keys ctrl+w
  sleep 0.5
  local question
  question=$(find_window ".*: .*")
  [ -n "$question" ] && [ "$question" != "$accounts" ] && { activate "$question"; keys s; }
  for _ in $(seq 1 100); do
    windows | grep -qx "$editor" || break
    sleep 0.1
  done
  windows | grep -qx "$editor" && fail "the dimension's import setup did not close"
  alive || fail "vek died closing the dimension's import setup"
}
scenario_dimension_import_setup_in_swedish_and_german() { in_swedish_and_german dimension_import_setup_in; }
