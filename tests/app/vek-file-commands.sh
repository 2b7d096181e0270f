#!/bin/sh
# The "##Commands" a base file brings, run by vek --headless: none of them destroys a file, waits for
# ever or fails in silence. Each case copies the example base into a folder of its own, gives it the
# case's commands, runs it, and checks the files left and the numbered messages on stderr.
# Usage: vek-file-commands.sh VEK VEK-TOOL EXAMPLE
vek=$1
tool=$2
example=$3
case $vek in /*) ;; *) vek=$(pwd)/$vek ;; esac
case $tool in /*) ;; *) tool=$(pwd)/$tool ;; esac
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL $name: $1"; sed 's/^/    /' "$dir/err"; failures=$((failures + 1))
}

# prepare NAME COMMAND...: a folder with b.vkx (the example base with these commands in place of its
# own, CR line ends), a sibling base other.vek and a text file notes.txt.
prepare() {
  name=$1
  shift
  dir=$work/$(echo "$name" | tr -c 'a-z0-9\n' '-')
  mkdir -p "$dir"
  tr '\r' '\n' <"$example" | sed '/^##Commands/,$d' >"$dir/base.txt"
  { echo "##Commands"; for line in "$@"; do echo "$line"; done; echo "##End"; } >>"$dir/base.txt"
  tr '\n' '\r' <"$dir/base.txt" >"$dir/b.vkx"
  rm -f "$dir/base.txt"
  HOME=$work XDG_CONFIG_HOME= "$tool" save "$example" "$dir/other.vek" >/dev/null 2>&1
  echo "notes" >"$dir/notes.txt"
  cp "$dir/b.vkx" "$dir/b.before"
  cp "$dir/other.vek" "$dir/other.before"
}

# run: vek --headless on b.vkx, given at most 120 seconds (a run that waits for ever is killed).
run() {
  (cd "$dir" && HOME=$work XDG_CONFIG_HOME= DISPLAY= timeout -s KILL 120 "$vek" --headless b.vkx >"$dir/out" 2>"$dir/err")
  status=$?
  if [ "$status" -eq 137 ]; then
    fail "the run did not end"; return 1
  fi
  if grep -q "Sanitizer" "$dir/err"; then
    fail "sanitizer report"; return 1
  fi
  return 0
}

# expect_message PATTERN: stderr holds a line with that message number and text.
expect_message() {
  if ! grep -q -- "$1" "$dir/err"; then
    fail "stderr lacks \"$1\""; return 1
  fi
  return 0
}

unchanged() {
  for file in b other; do
    extension=vkx
    [ "$file" = other ] && extension=vek
    if ! cmp -s "$dir/$file.$extension" "$dir/$file.before"; then
      fail "$file.$extension was changed"; return 1
    fi
  done
  return 0
}

# --- An export never writes over a base: not its own file, not a sibling, not one under another name.
for target in b.vkx other.vek copy.txt; do
  prepare "export over $target" "export \"Sales by month\" -file $target" "export \"Sales by month\" -file sales.txt"
  [ "$target" = copy.txt ] && cp "$dir/b.vkx" "$dir/copy.txt"
  run && unchanged && expect_message "^8151: .*$target" &&
    { [ "$target" != copy.txt ] || cmp -s "$dir/copy.txt" "$dir/b.vkx" || fail "copy.txt was changed"; } &&
    { [ -s "$dir/sales.txt" ] || fail "the export to a new file was not written"; } && echo "ok   $name"
done

# --- A pipe in the base's folder is never opened: each command that writes or reads a file refuses it
# with its number, and the run ends.
for command in "export \"Sales by month\" -file pipe" "save pipe" "errorFile pipe" "import pipe"; do
  prepare "pipe: $command" "$command"
  mkfifo "$dir/pipe"
  run && unchanged && expect_message "^8150: .*pipe" && echo "ok   $name"
done

# --- A failed error file is told, and the messages after it still reach stderr with their numbers.
if [ "$(id -u)" -ne 0 ]; then
  prepare "error file in a read-only folder" "errorFile locked/errors.txt" "save notes.txt"
  mkdir "$dir/locked"
  chmod a-w "$dir/locked"
  run && unchanged && expect_message "^8152: .*errors.txt" && expect_message "^3884: .*notes.txt" &&
    echo "ok   $name"
  chmod u+w "$dir/locked"
else
  echo "skip error file in a read-only folder (root writes anywhere)"
fi

# --- Every message on the command line carries its number.
prepare "message numbers" "bogusCommand" "save notes.txt"
run && unchanged && expect_message "^3819: .*bogusCommand" && expect_message "^3884: .*notes.txt" && echo "ok   $name"

# --- A command that fails is told, and so is what it left undone; the run's status is 1 whenever one
# failed. A failure that ends the commands (a file that cannot be written: no folder, a folder in
# its place, a read-only folder) is followed by 3886 naming the failed line and the lines not run
# (the comment on line 2 is no command); one that lets them go on (an unknown word, a missing file)
# leaves the save on line 3 done. Regression: the rest was skipped in silence and the status was 0.
# Each row: name | the first command | the message it gives | whether the commands went on
failing_commands() {
  cat <<'ROWS'
no folder|export "Sales by month" -file notes.txt/sales.txt|^603: |stops
folder in place|export "Sales by month" -file sub|^605: .*sub|stops
read-only folder|export "Sales by month" -file locked/sales.txt|^608: .*sales.txt|stops
unknown command|bogusCommand|^3819: .*bogusCommand|goes on
missing import|import missing.txt|^605: .*missing.txt|goes on
ROWS
}
failing_commands | while IFS='|' read -r case first message outcome; do
  if [ "$case" = "read-only folder" ] && [ "$(id -u)" -eq 0 ]; then
    echo "skip $case (root writes anywhere)"; continue
  fi
  prepare "failing: $case" "$first" "// the save below is the third line" "save saved.vkx" "message done"
  mkdir -p "$dir/sub" "$dir/locked"
  chmod a-w "$dir/locked"
  run
  ran=$?
  chmod u+w "$dir/locked"
  [ "$ran" -eq 0 ] || continue
  if [ "$status" -ne 1 ]; then
    fail "exit status $status, not 1"
  elif ! expect_message "$message"; then
    :
  elif [ "$outcome" = stops ]; then
    expect_message "^3886: Line 1 of “##Commands”, “$first”, failed, so the commands on the lines after it were not run: 3-4\.$" &&
      { [ ! -e "$dir/saved.vkx" ] || fail "a command after the failed one ran"; } && echo "ok   $name"
  else
    { [ -s "$dir/saved.vkx" ] || fail "the commands after the failed one did not run"; } &&
      { ! grep -q "^3886: " "$dir/err" || fail "3886 although nothing was skipped"; } && echo "ok   $name"
  fi
done | tee "$work/failing.log"
grep -q "^FAIL" "$work/failing.log" && failures=$((failures + 1))

# Commands that all succeed end the run with status 0.
prepare "commands that succeed" "save saved.vkx"
run && { [ "$status" -eq 0 ] || fail "exit status $status"; } && { [ -s "$dir/saved.vkx" ] || fail "not saved"; } &&
  echo "ok   $name"

# --- Only vek and vek-tool run act on a base's commands: every other vek-tool command reads the base
# and leaves the world as it was. Regression: summary, templates, analyze, save, xml and the others
# ran them (a save beside the base here). The saved copy keeps the commands.
prepare "vek-tool leaves commands" "save trace.vkx"
printf '<VEK-xml-input>\r<version/>\r</VEK-xml-input>\r' >"$dir/request.xml"
: >"$dir/script.txt"
while read -r command; do
  # The words of each row go to vek-tool as they stand (eval keeps the quoted template names whole).
  (cd "$dir" && eval "HOME=\$work XDG_CONFIG_HOME= DISPLAY= timeout -s KILL 120 \"\$tool\" $command" >"$dir/out" 2>"$dir/err")
  if [ -e "$dir/trace.vkx" ]; then
    echo "FAIL vek-tool $command: the base's commands ran"; failures=$((failures + 1))
  elif grep -q "Sanitizer" "$dir/err"; then
    echo "FAIL vek-tool $command: sanitizer report"; failures=$((failures + 1))
  else
    echo "ok   vek-tool $command leaves the commands"
  fi
  rm -f "$dir/trace.vkx"
done <<'ROWS'
summary b.vkx
templates b.vkx
subsets b.vkx
analyze b.vkx "Sales by month"
save b.vkx copy.vkx
xml b.vkx request.xml answer.xml
export-sie b.vkx out.se
import-summary b.vkx
aggregate b.vkx "Sales by card" -months --save aggregated.vkx
transform b.vkx "Sales by card" CF=240201 --save moved.vkx
import-text-summary notes.txt --into b.vkx --setup None
expr subset 1 --base b.vkx
ROWS
name="vek-tool save keeps the commands"
if tr '\r' '\n' <"$dir/copy.vkx" | grep -q '^save trace.vkx$'; then echo "ok   $name"; else fail "copy.vkx lacks them"; fi
name="vek-tool run runs them"
(cd "$dir" && HOME=$work XDG_CONFIG_HOME= DISPLAY= "$tool" run b.vkx script.txt >"$dir/out" 2>"$dir/err")
if [ -s "$dir/trace.vkx" ]; then echo "ok   $name"; else fail "no trace"; fi

[ "$failures" -eq 0 ]
