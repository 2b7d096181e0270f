#!/bin/sh
# vek --headless --xml-request IN --xml-answer OUT BASE: the XML request fixtures answered by the program
# itself give their expected answers, each a well-formed XML file; a request file that cannot be read and
# an answer file that cannot be written end the run with status 1 and say why on stderr.
# vek-tool xml BASE IN OUT, which links no window, gives the same answers byte for byte.
# Usage: vek-xml-requests.sh VEK FIXTURES PLATFORM VEK-TOOL
vek=$1
fixtures=$2
platform=$3
tool=$4
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  HOME=$work XDG_CONFIG_HOME= DISPLAY= "$vek" --headless "$@" >"$work/out" 2>"$work/err"
}

run_tool() {
  HOME=$work XDG_CONFIG_HOME= DISPLAY= "$tool" xml "$@" >"$work/out" 2>"$work/err"
}

# answer PROGRAM BASE REQUEST ANSWER: the requests answered by vek or by vek-tool, the exit status in $status.
answer() {
  if [ "$1" = vek ]; then
    run --xml-request "$3" --xml-answer "$4" "$2"
  else
    run_tool "$2" "$3" "$4"
  fi
  status=$?
}

# An answer that holds errors (the requests that ask for what fails, on purpose) is written whole and
# ends the run with 1: not all that was asked was answered. Regression: it ended with 0.
for pair in base.vkx:version base.vkx:dimensions base.vkx:components input.xml:templates input.xml:template; do
  base=${pair%%:*} request=${pair#*:}
  sed "s/@PLATFORM@/$platform/" "$fixtures/$request.expected.xml" >"$work/expected.xml"
  expected=0
  grep -q "<error>" "$work/expected.xml" && expected=1
  for program in vek vek-tool; do
    rm -f "$work/answer.xml"
    answer "$program" "$fixtures/$base" "$fixtures/$request.request.xml" "$work/answer.xml"
    if [ "$status" -ne "$expected" ]; then
      echo "FAIL $program $request: exit status $status, not $expected"; cat "$work/err"; failures=$((failures + 1))
    elif [ "$expected" -eq 1 ] && [ ! -s "$work/err" ]; then
      echo "FAIL $program $request: its errors are not told on stderr"; failures=$((failures + 1))
    elif ! cmp -s "$work/answer.xml" "$work/expected.xml"; then
      echo "FAIL $program $request: the answer differs"; diff "$work/expected.xml" "$work/answer.xml"; failures=$((failures + 1))
    elif ! xmllint --noout "$work/answer.xml"; then
      echo "FAIL $program $request: the answer is not well-formed XML"; failures=$((failures + 1))
    elif grep -q "Sanitizer" "$work/err"; then
      echo "FAIL $program $request: sanitizer report"; cat "$work/err"; failures=$((failures + 1))
    else
      echo "ok   $program $request"
    fi
  done
done

# A component-functions template of the example base by name: both programs answer with the same
# well-formed "<VEK-ComponentFunctions" result, its cost centres among the rows.
example="$fixtures/../../../tools/examples/example.vkx"
printf '<VEK-xml-input>\r<template name="Turnover by cost centre"/>\r</VEK-xml-input>\r' >"$work/functions.request.xml"
run --xml-request "$work/functions.request.xml" --xml-answer "$work/functions-vek.xml" "$example"
run_tool "$example" "$work/functions.request.xml" "$work/functions-tool.xml"
if ! grep -q '<component code="SHOP" text="Shop floor"' "$work/functions-vek.xml"; then
  echo "FAIL component functions: no result of the template"; cat "$work/functions-vek.xml"; failures=$((failures + 1))
elif ! cmp -s "$work/functions-vek.xml" "$work/functions-tool.xml"; then
  echo "FAIL component functions: the answers differ"; diff "$work/functions-vek.xml" "$work/functions-tool.xml"
  failures=$((failures + 1))
elif ! xmllint --noout "$work/functions-vek.xml"; then
  echo "FAIL component functions: the answer is not well-formed XML"; failures=$((failures + 1))
else
  echo "ok   component functions by name"
fi

# A time-functions template of the example base: vek-tool computes it without a window and answers as
# the program does, the months as its periods.
printf '<VEK-xml-input>\r<template name="Sales by month"/>\r</VEK-xml-input>\r' >"$work/periods.request.xml"
run --xml-request "$work/periods.request.xml" --xml-answer "$work/periods-vek.xml" "$example"
run_tool "$example" "$work/periods.request.xml" "$work/periods-tool.xml"
if ! grep -q '<VEK-TimeFunctions' "$work/periods-vek.xml" || ! grep -q '<period name=' "$work/periods-vek.xml"; then
  echo "FAIL time functions: no result of the template"; cat "$work/periods-vek.xml"; failures=$((failures + 1))
elif ! cmp -s "$work/periods-vek.xml" "$work/periods-tool.xml"; then
  echo "FAIL time functions: the answers differ"; diff "$work/periods-vek.xml" "$work/periods-tool.xml"
  failures=$((failures + 1))
elif ! xmllint --noout "$work/periods-tool.xml"; then
  echo "FAIL time functions: the answer is not well-formed XML"; failures=$((failures + 1))
else
  echo "ok   time functions by name"
fi

# A request file that cannot be read: status 1, the file named on stderr, no answer written.
rm -f "$work/answer.xml"
run --xml-request "$work/missing.xml" --xml-answer "$work/answer.xml" "$fixtures/base.vkx"
status=$?
if [ "$status" -eq 1 ] && grep -q "missing.xml" "$work/err" && [ ! -e "$work/answer.xml" ]; then
  echo "ok   unreadable request"
else
  echo "FAIL unreadable request: status $status"; cat "$work/err"; failures=$((failures + 1))
fi

# An answer that cannot be written (a folder stands in its place): status 1 and the reason.
mkdir -p "$work/answer-folder"
run --xml-request "$fixtures/version.request.xml" --xml-answer "$work/answer-folder" "$fixtures/base.vkx"
status=$?
if [ "$status" -eq 1 ] && grep -q "answer-folder" "$work/err"; then
  echo "ok   answer not written"
else
  echo "FAIL answer not written: status $status"; cat "$work/err"; failures=$((failures + 1))
fi

# An answer never goes over a base: not the base it answers for, not another base (an XML base input
# file is one), not the request it answers. Both programs refuse the target with 8151, leave it as it
# was and end with status 1. Regression: the answer replaced the base and the run ended with 0.
cp "$fixtures/base.vkx" "$work/b.vkx"
cp "$fixtures/input.xml" "$work/other.xml"
cp "$fixtures/version.request.xml" "$work/request.xml"
for target in b.vkx other.xml request.xml; do
  for program in vek vek-tool; do
    cp "$work/$target" "$work/before"
    answer "$program" "$work/b.vkx" "$work/request.xml" "$work/$target"
    if [ "$status" -ne 1 ]; then
      echo "FAIL $program answer over $target: exit status $status"; cat "$work/err"; failures=$((failures + 1))
    elif ! cmp -s "$work/$target" "$work/before"; then
      echo "FAIL $program answer over $target: the file was changed"; failures=$((failures + 1))
    elif ! grep -q "8151: .*$target" "$work/err"; then
      echo "FAIL $program answer over $target: no 8151"; cat "$work/err"; failures=$((failures + 1))
    else
      echo "ok   $program refuses an answer over $target"
    fi
  done
done

[ "$failures" -eq 0 ]
