# The command language's timed message on the desktop: a base whose "##Commands" show a notice with
# a title of its own and a count of seconds. The notice comes titled "Note" and closes by itself,
# nobody pressing its button, and the base goes on to its window (notice.png in the scenario's
# folder keeps the notice as it was shown).

scenario_timed_message_closes_itself() {
  mkdir -p "$dir/config/VEK" "$dir/runtime"
  chmod 700 "$dir/runtime"
  perl -0pe 's/##End\r/##Commands\rmessage "The backup is done.\/\/Nothing to do." -title Note -seconds 3\r\r##End\r/' \
    "$base" >"$dir/base.vkx"
  grep -a -q -- "-seconds 3" "$dir/base.vkx" || { fail "the base holds no message command"; return 1; }
  export XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime"
  "$vek" "$dir/base.vkx" >"$dir/vek.log" 2>&1 &
  pid=$!
  # Nothing presses the notice's button: it closes when its count has run out.
  wait_window "Note" >/dev/null || { fail "no notice titled Note"; return 1; }
  "$shot" "$dir/notice.png" 2>/dev/null
  wait_gone "Note" || { fail "the notice did not close by itself"; return 1; }
  wait_window "base.vkx" >/dev/null || { fail "no base window after the notice"; return 1; }
  alive || fail "vek died after the notice"
}
