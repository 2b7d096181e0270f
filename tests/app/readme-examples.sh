#!/bin/sh
# The README's examples, run as a reader copies them: from an empty folder that holds only the files of
# the repository an example names (copied to the same places), without a display. Each must end with
# status 0, leave those files as they were and write no file but those it names. The lines of the
# "A few more" block (build/bin/...) run one after another in one folder, as they read; every
# "Example:" of the --help texts runs in a folder of its own.
# Usage: readme-examples.sh VEK VEK-TOOL SOURCE-DIR
vek=$1
tool=$2
source=$3
case $vek in /*) ;; *) vek=$(pwd)/$vek ;; esac
case $tool in /*) ;; *) tool=$(pwd)/$tool ;; esac
readme=$source/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
count=0

# fresh NAME: an empty folder for the examples to come, and a home of their own beside it.
fresh() {
  dir=$work/$1
  mkdir -p "$dir" "$work/home"
  : >"$work/named"
}

# run LINE: copies the repository's files the line names into the folder, then runs the line there with
# the programs built; checks its status, its files and what it wrote.
run() {
  line=$1
  count=$((count + 1))
  for word in $(echo "$line" | tr -d '"'); do
    echo "$word" >>"$work/named"
    if [ -f "$source/$word" ] && [ ! -e "$dir/$word" ]; then
      mkdir -p "$dir/$(dirname "$word")"
      cp "$source/$word" "$dir/$word"
    fi
  done
  (cd "$dir" && find . -type f | sort | xargs -r md5sum) >"$work/before"
  command=$(echo "$line" | sed -e 's|^build/bin/||' -e 's|^vek-tool |"$tool" |' -e 's|^vek |"$vek" |' -e 's|^vek$|"$vek"|')
  (cd "$dir" && eval "HOME=\$work/home XDG_CONFIG_HOME= DISPLAY= timeout -s KILL 120 $command" >"$work/out" 2>"$work/err")
  status=$?
  problem=""
  if [ "$status" -ne 0 ]; then
    problem="exit status $status"
  elif grep -q "Sanitizer" "$work/err"; then
    problem="sanitizer report"
  else
    (cd "$dir" && find . -type f | sort | xargs -r md5sum) >"$work/after"
    # What was there is as it was.
    sort "$work/before" >"$work/before.sorted"
    sort "$work/after" >"$work/after.sorted"
    changed=$(comm -23 "$work/before.sorted" "$work/after.sorted" | head -1)
    [ -n "$changed" ] && problem="changed $changed"
    # What is new, the line names.
    for file in $(cut -c35- "$work/after"); do
      grep -q "^$(echo "$file" | sed 's|^\./||')\$" "$work/named" || grep -q " \\$file\$" "$work/before" ||
        problem="wrote $file"
    done
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $line: $problem"
    sed 's/^/    /' "$work/err"
    failures=$((failures + 1))
  else
    echo "ok   $line"
  fi
}

# The block of the tour: its build/bin lines, comments after "#" left out.
fresh tour
sed -n '/^```sh$/,/^```$/p' "$readme" | grep '^build/bin/' | sed 's/ *#.*$//' >"$work/block"
[ -s "$work/block" ] || { echo "FAIL no build/bin lines in the README"; failures=$((failures + 1)); }
while read -r line; do run "$line"; done <"$work/block"

# Every example of the --help texts, each in a folder of its own.
grep '^      Example: ' "$readme" | sed 's/^      Example: //' >"$work/examples"
[ -s "$work/examples" ] || { echo "FAIL no examples in the README"; failures=$((failures + 1)); }
n=0
while read -r line; do
  n=$((n + 1))
  fresh "example-$n"
  run "$line"
done <"$work/examples"

echo "$count examples run"
[ "$failures" -eq 0 ]
