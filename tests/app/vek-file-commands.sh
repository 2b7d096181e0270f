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

# prepare NAME COMMAND...: a folder with b.vkx (the example base with these commands, CR line ends),
# a sibling base other.vek and a text file notes.txt.
prepare() {
  name=$1
  shift
  dir=$work/$(echo "$name" | tr -c 'a-z0-9\n' '-')
  mkdir -p "$dir"
  tr '\r' '\n' <"$example" | sed '/^##End/,$d' >"$dir/base.txt"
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

[ "$failures" -eq 0 ]
