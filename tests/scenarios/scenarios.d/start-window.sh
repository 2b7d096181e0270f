# The start window: what vek shows while no base is open. Sourced by scenarios.sh, whose helpers it
# uses. Before it, vek started without a file (or left without a base) ran with no window at all, and
# starting it again showed nothing either.

# The start window is titled with the program title ("VEK 5.6.7").
readonly startWindow="VEK [0-9.]+"

# Starts vek without a file, on the same fresh folders `start` makes; the copy of the base waits in
# the scenario's folder for the menus to open it.
start_without_a_file() {
  mkdir -p "$dir/config/VEK" "$dir/runtime"
  chmod 700 "$dir/runtime"
  cp "$base" "$dir/base.vkx"
  export XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime"
  "$vek" >"$dir/vek.log" 2>&1 &
  pid=$!
}

# Started without a file, vek shows the start window; its File menu opens a base, which takes the
# start window's place; closing the base brings the start window back; and a second start of vek
# hands over to this one, which brings the (minimized) start window to the front.
scenario_start_window_opens_a_base_and_comes_back() {
  local id before dialog status=0
  start_without_a_file
  id=$(wait_window "$startWindow") || { fail "vek started without a file showed no window"; return 1; }
  activate "$id"
  "$shot" "$dir/start.png" 2>/dev/null
  before=$(windows)
  menu 1 Down Down Return  # File > Open…
  dialog=$(wait_new_window "$before") || { fail "File > Open in the start window opened no dialog"; return 1; }
  activate "$dialog"
  keys ctrl+l
  sleep 0.5
  xdotool type --delay 20 "$dir/base.vkx"
  sleep 0.5
  keys Return
  id=$(base_window) || { fail "the base chosen in the start window did not open"; return 1; }
  wait_gone "$startWindow" || { fail "the start window stayed beside the open base"; return 1; }
  activate "$id"
  keys ctrl+w  # the base window closes, and the base with it
  wait_gone "\\*?base.vkx" || { fail "the base window did not close"; return 1; }
  id=$(wait_window "$startWindow") || { fail "no start window once the base had closed"; return 1; }
  activate "$id"
  poll_id active_window "$id" >/dev/null || { fail "the start window did not become the active window"; return 1; }
  # Out of sight, then vek started again: the running one comes to the front.
  xdotool windowminimize --sync "$id" >/dev/null 2>&1
  settle
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ] && { fail "the start window could not be minimized"; return 1; }
  timeout 20 "$vek" >"$dir/again.log" 2>&1 || status=$?
  [ "$status" = 0 ] || { fail "the second start ended with status $status"; return 1; }
  poll_id active_window "$id" >/dev/null || { fail "a second start did not bring the start window to the front"; return 1; }
  alive || fail "vek died"
}

# Closing the start window ends vek, as the last window of a desktop program does.
scenario_start_window_closed_ends_vek() {
  local id
  start_without_a_file
  id=$(wait_window "$startWindow") || { fail "vek started without a file showed no window"; return 1; }
  activate "$id"
  keys ctrl+w
  for _ in $(seq 1 200); do
    alive || break
    sleep 0.1
  done
  alive && { fail "closing the start window left vek running"; return 1; }
  return 0
}
