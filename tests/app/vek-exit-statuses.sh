#!/bin/sh
# What vek-tool, vek --headless with a base's "##Commands" and vek-tool run say and end with: a word,
# an option or a file that cannot be taken as written is told with its number, changes no file (every
# file of the folder compared byte for byte) and ends with status 1 (2 for bad usage); work that was
# all done ends with 0, whatever notices and counts it told. Each road has its table.
# Usage: vek-exit-statuses.sh VEK VEK-TOOL SOURCE-DIR
vek=$1
tool=$2
source=$3
case $vek in /*) ;; *) vek=$(pwd)/$vek ;; esac
case $tool in /*) ;; *) tool=$(pwd)/$tool ;; esac
example=$source/tools/examples/example.vkx
textimport=$source/tests/fixtures/textimport
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL $name: $1"; sed 's/^/    /' "$dir/err"; failures=$((failures + 1))
}

# with_commands BASE LINE...: the base file (CR line ends) with these lines as its "##Commands".
with_commands() {
  base=$1
  shift
  tr '\r' '\n' <"$base" | sed '/^##Commands/,$d;/^##End/,$d'
  echo "##Commands"
  for line in "$@"; do echo "$line"; done
  echo "##End"
}

# prepare NAME: a folder with b.vkx (the example without commands), other.vek (a base), s.se (an SIE
# file), notes.txt, cut.vkx (a base cut off before its end), a request, a text import's data and a
# folder; a copy of each file is kept in ../NAME.before to compare with.
prepare() {
  name=$1
  dir=$work/$(echo "$name" | tr -c 'a-z0-9\n' '-')
  mkdir -p "$dir/sub"
  with_commands "$example" | tr '\n' '\r' >"$dir/b.vkx"
  (cd "$dir" && HOME=$work XDG_CONFIG_HOME= "$tool" save b.vkx other.vek >/dev/null 2>&1 &&
    HOME=$work XDG_CONFIG_HOME= "$tool" export-sie b.vkx s.se >/dev/null 2>&1)
  echo "notes" >"$dir/notes.txt"
  tr '\r' '\n' <"$dir/b.vkx" | sed '/^##Templates/,$d' | tr '\n' '\r' >"$dir/cut.vkx"
  printf '<VEK-xml-input>\r<version/>\r</VEK-xml-input>\r' >"$dir/request.xml"
  cp "$textimport/delimited.csv" "$dir/delimited.csv"
  # What a read passes over and tells: an amount that is no finite number (3833) and a voucher that
  # does not balance (3835) in an SIE file, a section of no dimension (3832) in a base, an attribute
  # value not read (3902) in an XML base input, a record whose amount is no number (3513) in a text
  # import's data; an XML file that is no base input (an answer); a base that names an account it does
  # not declare (added, a notice).
  printf '#FLAGGA 0\n#SIETYP 4\n#RAR 0 20240101 20241231\n#VER A 1 20240105 V\n{\n#TRANS 1930 {} 1e309\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n#VER A 2 20240106 W\n{\n#TRANS 1930 {} 7\n}\n' >"$dir/bad.se"
  tr '\r' '\n' <"$dir/b.vkx" | sed 's/^##Cards$/##Dimension\t33\nX\tUnknown\n\n##Cards/' | tr '\n' '\r' >"$dir/d33.vkx"
  printf '<VEK-xml>\n<import file="b.vkx"/>\n<template name="T" type="cards" opendirect="maybe"/>\n</VEK-xml>\n' >"$dir/badattr.xml"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<VEK-xml-output>\n<version>1</version>\n</VEK-xml-output>\n' >"$dir/answer-old.xml"
  printf '<VEK-xml-input>\r<template name="Nothing here"/>\r</VEK-xml-input>\r' >"$dir/errors.xml"
  { head -3 "$textimport/delimited.csv"; echo "3,20240301,1910,CC1,P1,12x5"; } >"$dir/bad.csv"
  cp "$textimport/setups.vkx" "$dir/setups.vkx"
  tr '\r' '\n' <"$dir/b.vkx" | sed 's/^L12500\t0\tRent\t5010\tOFF$/L12500\t0\tRent\t5099\tOFF/' | tr '\n' '\r' >"$dir/named.vkx"
  printf 'newComponent Accounts 3999 Other\n' >"$dir/ok.txt"
  printf 'newComponent Accounts\nnewComponent Accounts 3999 Other\n' >"$dir/fails.txt"
  rm -rf "$dir.before"
  mkdir "$dir.before"
  cp "$dir"/*.* "$dir.before/"
}

# give_commands LINE...: b.vkx of the folder gets these commands, and its copy to compare with too.
give_commands() {
  with_commands "$dir/b.vkx" "$@" | tr '\n' '\r' >"$dir/b.new"
  mv "$dir/b.new" "$dir/b.vkx"
  cp "$dir/b.vkx" "$dir.before/b.vkx"
}

# headless ARGUMENT...: vek --headless in the folder, its status in `status`.
headless() {
  (cd "$dir" && HOME=$work XDG_CONFIG_HOME= DISPLAY= timeout -s KILL 120 "$vek" --headless "$@" >"$dir/out" 2>"$dir/err")
  status=$?
}

# unchanged: every file the folder had is there as it was.
unchanged() {
  for before in "$dir.before"/*; do
    file=$(basename "$before")
    if ! cmp -s "$before" "$dir/$file"; then
      fail "$file was changed"; return 1
    fi
  done
  return 0
}

# check STATUS MESSAGE MADE: the status, a line of stderr matching MESSAGE ("-" none asked), the file
# MADE written ("-" none; with a refusal, no new file may be there at all).
check() {
  if grep -q "Sanitizer" "$dir/err"; then
    fail "sanitizer report"; return
  fi
  if [ "$status" -ne "$1" ]; then
    fail "exit status $status, not $1"; return
  fi
  if [ "$2" != "-" ] && ! grep -q -- "$2" "$dir/err"; then
    fail "stderr lacks \"$2\""; return
  fi
  unchanged || return
  if [ "$3" != "-" ]; then
    [ -s "$dir/$3" ] || { fail "$3 was not written"; return; }
  elif [ "$1" -ne 0 ]; then
    for file in "$dir"/*; do
      file=$(basename "$file")
      case $file in out | err | sub) continue ;; esac
      [ -e "$dir.before/$file" ] || { fail "$file was written"; return; }
    done
  fi
  echo "ok   $name"
}

run_tool() {
  (cd "$dir" && eval "HOME=\$work XDG_CONFIG_HOME= DISPLAY= timeout -s KILL 120 \"\$tool\" $1" >"$dir/out" 2>"$dir/err")
  status=$?
}

# --- vek-tool. Each row: what | status | message on stderr | file written | the arguments.
tool_rows() {
  cat <<'ROWS'
xml: no request file|1|605: .*missing.xml|-|xml b.vkx missing.xml answer.xml
xml: a folder as the request|1|8150: .*sub|-|xml b.vkx sub answer.xml
aggregate: an unknown dimension saves nothing|1|3820: .*Acounts|-|aggregate b.vkx "Sales by card" -dim Acounts 1 --save out.vkx
aggregate: a level beyond the last saves nothing|1|3820: .*99|-|aggregate b.vkx "Sales by card" -dim Accounts 99 --save out.vkx
transform: a date that is no date saves nothing|1|8563: .*abc|-|transform b.vkx "Sales by card" CF=abc --save out.vkx
export-sie: never over another base|1|8151: .*other.vek|-|export-sie b.vkx other.vek
export-sie: never over a text that is no SIE|1|3884: .*notes.txt|-|export-sie b.vkx notes.txt
save: never over an SIE file|1|3884: .*s.se|-|save b.vkx s.se
save: never over a text that is no base|1|3884: .*notes.txt|-|save b.vkx notes.txt
save: never over a folder|1|3884: .*sub|-|save b.vkx sub
save: an incomplete base never over its file|1|8605: .*cut.vkx|-|save cut.vkx cut.vkx
threads: no number|2|8600: .*abc|-|summary b.vkx --threads abc
threads: none|2|8600: .*“0”|-|summary b.vkx --threads 0
threads: beyond the most|2|8600: .*100000|-|summary b.vkx --threads 100000
threads: given twice|2|8602: .*--threads|-|summary b.vkx --threads 2 --threads 3
user: a code too long is not cut|2|8601: .*ABCD|-|aggregate b.vkx "Sales by card" -months --save out.vkx --user ABCD
user: given twice|2|8602: .*--user|-|aggregate b.vkx "Sales by card" -months --save out.vkx --user ABC --user XYZ
analyze: a second --from does not win|2|8602: .*--from|-|analyze b.vkx "Sales by month" --from 240101 --from 240201
expr: a test value that is no number|2|8603: .*abc|-|expr condition ">100" --test abc
analyze: a day beyond the month is no date|2|8606: .*240230|-|analyze b.vkx "Sales by month" --to 240230
analyze: a month beyond the year is no date, not the year 2413|2|8606: .*241301|-|analyze b.vkx "Sales by month" --to 241301
analyze: a card key is no date|2|8606: .*240101-2|-|analyze b.vkx "Sales by month" --from 240101-2
analyze: done, over a shortened period|0|-|-|analyze b.vkx "Sales by month" --from 2401 --to 24
analyze: the date expressions of the commands|0|-|-|analyze b.vkx "Sales by month" --from Year-30 --to File
aggregate: done|0|-|out.vkx|aggregate b.vkx "Sales by card" -months --save out.vkx --user ABC
transform: done|0|-|out.vkx|transform b.vkx "Sales by card" CF=240201 --save out.vkx --user ABC
import-text-summary: done, its counts told|0|-|out.vkx|import-text-summary delimited.csv --into SETUPS --setup Delimited --save out.vkx
save: another name in the base's own form|0|-|copy.txt|save b.vkx copy.txt
export-sie: never over an SIE file, which holds a base|1|8151: .*s.se|-|export-sie b.vkx s.se
export-sie: done|0|-|new.se|export-sie b.vkx new.se
xml: answered|0|-|answer.xml|xml b.vkx request.xml answer.xml
xml: an answer that holds errors is answered and fails|1|Nothing here|answer.xml|xml b.vkx errors.xml answer.xml
import-text-summary: a record passed over fails|1|3513: |-|import-text-summary bad.csv --into setups.vkx --setup Delimited
run: --save never over the script|1|3884: .*ok.txt|-|run b.vkx ok.txt --save ok.txt
run: --save never over notes|1|3884: .*notes.txt|-|run b.vkx ok.txt --save notes.txt
run: a command failed, nothing saved|1|8960: .*out.vkx|-|run b.vkx fails.txt --save out.vkx
run: done|0|-|out.vkx|run b.vkx ok.txt --save out.vkx
aggregate: --save never over notes|1|3884: .*notes.txt|-|aggregate b.vkx "Sales by card" -months --save notes.txt --user ABC
transform: --save never over notes|1|3884: .*notes.txt|-|transform b.vkx "Sales by card" TF=Sale TT=Sold --save notes.txt --user ABC
import-text-summary: --save never over its data|1|3884: .*delimited.csv|-|import-text-summary delimited.csv --into setups.vkx --setup Delimited --save delimited.csv
aggregate: a keyword is a whole word|1|3820: .*-monthsx|-|aggregate b.vkx "Sales by card" -monthsx --save out.vkx --user ABC
aggregate: -yearsabc is no -years|1|3820: .*-yearsabc|-|aggregate b.vkx "Sales by card" -yearsabc --save out.vkx --user ABC
aggregate: -duplicatex is no -duplicate|1|3820: .*-duplicatex|-|aggregate b.vkx "Sales by card" -months -duplicatex --save out.vkx --user ABC
aggregate: -dimension is no -dim|1|3820: .*-dimension|-|aggregate b.vkx "Sales by card" -months -dimension Accounts 1 --save out.vkx --user ABC
aggregate: -dim without its level|1|3820: .*-dim|-|aggregate b.vkx "Sales by card" -months -dim Accounts --save out.vkx --user ABC
aggregate: a bare -dim|1|3820: .*-dim|-|aggregate b.vkx "Sales by card" -months -dim --save out.vkx --user ABC
aggregate: -title without its value|1|3820: .*-title|-|aggregate b.vkx "Sales by card" -months -title --save out.vkx --user ABC
aggregate: -timescale without its value|1|3820: .*-timescale|-|aggregate b.vkx "Sales by card" -timescale --save out.vkx --user ABC
aggregate: -onecard without its date|1|3820: .*-onecard|-|aggregate b.vkx "Sales by card" -onecard --save out.vkx --user ABC
transform: a scaled move beyond the last day|1|8961: |-|transform b.vkx "Sales by card" CB=240101 CE=240102 CF=240101 CT=280101 --save out.vkx --user ABC
transform: a scaled move to the last day|1|8961: |-|transform b.vkx "Sales by card" CB=240101 CE=240102 CF=240101 CT=99991231 --save out.vkx --user ABC
transform: a move before the first day|1|8961: |-|transform b.vkx "Sales by card" CT=19000101 --save out.vkx --user ABC
transform: without a user code|1|4150: |-|transform b.vkx "Sales by card" TF=Sale TT=Sold --save out.vkx
run: arguments that fit no form|2|7453: |-|run b.vkx
run: --save given twice|2|-|-|run b.vkx ok.txt --save a.vkx --save b.vkx
user: an empty code|2|8601: |-|aggregate b.vkx "Sales by card" -months --save out.vkx --user ""
user: a tab in the code|2|8601: |-|transform b.vkx "Sales by card" TF=Sale TT=Sold --save out.vkx --user "$(printf 'A\tB')"
ROWS
}
tool_rows | while IFS='|' read -r what expected message made arguments; do
  prepare "vek-tool $what"
  run_tool "$(echo "$arguments" | sed "s|SETUPS|'$textimport/setups.vkx'|")"
  check "$expected" "$message" "$made"
done | tee "$work/tool.log"
grep -q "^FAIL" "$work/tool.log" && failures=$((failures + 1))

# --- A base's commands, run by vek --headless and by vek-tool run. Each row: what | status | message
# on stderr | file written | the command lines, split at ";". A failure that lets the next command
# run leaves the save after it done.
command_rows() {
  cat <<'ROWS'
deleteCards: no date|1|8606: .*999999|-|deleteCards 999999
deleteCards: a day beyond the month|1|8606: .*240230|-|deleteCards 240230
deleteCards: a day beyond the month, as the end|1|8606: .*241232|-|deleteCards 240101 241232
deleteCards: a month beyond the year|1|8606: .*241301|-|deleteCards 241301
deleteCards: a unit word as before|0|-|saved.vkx|deleteCards Year-30 Year-20;save saved.vkx
message: a count that is no number|1|3820: .*abc|-|message a -seconds abc
message: an option without its value|1|3820: .*-title|-|message a -title
dimOptions: a case letter not of the set|1|3820: .*Q|-|dimOptions Accounts -textcase Q
newComponent: no code|1|8604: .*newComponent Accounts|-|newComponent Accounts
duplicateTemplate: no new name|1|8604: .*duplicateTemplate|-|duplicateTemplate "Sales by card"
export: nothing named|1|8604: .*export|-|export
openFile: a file that is not there lets the next command run|1|605: .*nothere.txt|saved.vkx|openFile nothere.txt;save saved.vkx
import: a file that is not there lets the next command run|1|605: .*nothere.vkx|saved.vkx|import nothere.vkx;save saved.vkx
message: "//" inside a word is a line break, not a comment|0|^b$|saved.vkx|message a//b;save saved.vkx
newComponent: a host code another has is a notice|0|3314: |saved.vkx|newComponent Accounts 9999 Test 1910;save saved.vkx
modify: a key the template does not read|1|3820: .*W x 1|-|modify "Sales by card" W x 1
modify: a dimension no key names|1|3820: .*BD40 3010|-|modify "Sales by card" BD40 3010
modify: a date that is none|1|3820: .*BC abc def|-|modify "Sales by card" BC abc def
modify: a period letter of no kind|1|3820: .*PL X|-|modify "Sales by month" PL X
modify: a column key before any column|1|3820: .*FS Q|-|modify "Turnover by cost centre" FS Q
modify: a key taken as written|0|-|saved.vkx|modify "Sales by card" BD2 1930;save saved.vkx
export: an option not understood exports nothing|1|3820: .*-loud|-|export "Sales by card" out.txt -loud
export: a word more than it takes exports nothing|1|3820: .*more.txt|-|export "Sales by card" out.txt more.txt
save: an option not understood saves nothing|1|3820: .*-loud|-|save copy.vkx -loud
errorFile: an option not understood opens no file|1|3820: .*-loud|-|errorFile log.txt -loud
deleteCards: a word more than it takes deletes nothing|1|3820: .*240301|-|deleteCards 240101 240131 240301
message: a quoted word that begins with "//" is a word|0|^x y$|saved.vkx|message "//x" y;save saved.vkx
message: a quote the line does not close|1|3820: .*abc|-|message "abc
duplicateTemplate: a name the base has already|1|8963: .*Bank account|-|duplicateTemplate "Sales by card" "Bank account"
export: a pattern that passes no template exports nothing, and says so|1|8964: .*\[|-|export -filter [
webvekserver: a port beyond the last|1|3820: .*99999|-|webvekserver -port 99999
webvekserver: a port of a well-known service|1|3820: .*80|-|webvekserver -start -port 80
webvekserver: a port that is no number|1|3820: .*x|-|webvekserver -port x
ROWS
}
command_rows | while IFS='|' read -r what expected message made commands; do
  # The command lines, one an argument.
  old_ifs=$IFS
  IFS=';'
  # shellcheck disable=SC2086
  set -- $commands
  IFS=$old_ifs
  prepare "vek --headless, $what"
  give_commands "$@"
  headless b.vkx
  check "$expected" "$message" "$made"
  prepare "vek-tool run, $what"
  for line in "$@"; do echo "$line"; done >"$dir/script.txt"
  cp "$dir/script.txt" "$dir.before/"
  run_tool "run b.vkx script.txt"
  check "$expected" "$message" "$made"
done | tee "$work/commands.log"
grep -q "^FAIL" "$work/commands.log" && failures=$((failures + 1))

# aggregate and transform take every word before they change a line: one not understood changes
# nothing, and the save after it writes the base as it was read. Only vek computes templates (vek-tool
# run answers 3880). Regression: the words understood were acted on.
for command in 'aggregate "Sales by card" -months -loud' 'transform "Sales by card" TF=Sale TT=Changed -loud'; do
  prepare "vek --headless, ${command%% *}: a word not understood changes nothing"
  give_commands "$command" "save saved.vkx"
  headless --user ABC b.vkx
  check 1 "3820: .*-loud" saved.vkx
  tr '\r' '\n' <"$dir/saved.vkx" | grep -q "^C[0-9].*Changed" && fail "the titles were changed"
  [ "$(tr '\r' '\n' <"$dir/saved.vkx" | grep -c "^C[0-9]")" -eq "$(tr '\r' '\n' <"$dir/b.vkx" | grep -c "^C[0-9]")" ] ||
    fail "the cards were aggregated"
done

# A base read incomplete is never saved over its own file, by its own commands or by a script, as
# vek-tool save never does it (8605). Regression: the command replaced the file, and the next open no
# longer knew it was damaged.
prepare "vek --headless, an incomplete base is not saved over its file"
{ tr '\r' '\n' <"$dir/cut.vkx"; printf '##Commands\nsave cut.vkx\n'; } | tr '\n' '\r' >"$dir/cut.new"
mv "$dir/cut.new" "$dir/cut.vkx"
cp "$dir/cut.vkx" "$dir.before/"
headless cut.vkx
check 1 "8605: .*cut.vkx" -
prepare "vek-tool run, an incomplete base is not saved over its file"
echo "save cut.vkx" >"$dir/script.txt"
cp "$dir/script.txt" "$dir.before/"
run_tool "run cut.vkx script.txt"
check 1 "8605: .*cut.vkx" -

# A text import run by a base's commands: its counts (8157) are a notice, and the run ends with 0.
# Regression: every numbered message but that of `message` made the run fail.
prepare "vek --headless, a text import told its counts"
with_commands "$textimport/setups.vkx" "import delimited.csv -s Delimited" "save saved.vkx" | tr '\n' '\r' >"$dir/t.vkx"
cp "$dir/t.vkx" "$dir.before/"
headless t.vkx
check 0 "^8157: " saved.vkx
prepare "vek-tool run, a text import told its counts"
printf 'import delimited.csv -s Delimited\nsave saved.vkx\n' >"$dir/script.txt"
cp "$dir/script.txt" "$dir.before/"
run_tool "run setups.vkx script.txt"
check 0 "8157: " saved.vkx

# An XML request answered by vek leaves the base's commands unrun, and its messages promise no next
# check. Regression: the commands ran (a save beside the base here), and 7586 said the request would
# be read again.
prepare "vek --xml-request leaves the commands"
give_commands "save trace.vkx"
headless --xml-request request.xml --xml-answer answer.xml b.vkx
if [ -e "$dir/trace.vkx" ]; then fail "the base's commands ran"; else check 0 - answer.xml; fi
prepare "vek --xml-request without its request file"
headless --xml-request missing.xml --xml-answer answer.xml b.vkx
if grep -q "^758[67]: " "$dir/err"; then fail "a next check was promised"; else check 1 "^605: .*missing.xml" -; fi

# A file read on every road: opened by vek --headless and vek-tool summary, imported by a base's
# "##Commands" and by a vek-tool run script. What a read passes over and tells is a failure on each;
# components the file names, added, are a notice. Each row: what | status | message | the file.
file_rows() {
  cat <<'ROWS'
an SIE amount that is no number|1|3833: |bad.se
an SIE voucher that does not balance|1|3835: |bad.se
a section of no dimension|1|3832: |d33.vkx
an XML base input's attribute not read|1|3902: |badattr.xml
an XML file that is no base input|1|8962: .*answer-old.xml|answer-old.xml
components the file names are added|0|3310: |named.vkx
ROWS
}
file_rows | while IFS='|' read -r what expected message input; do
  prepare "vek --headless opens $input: $what"
  headless "$input"
  check "$expected" "$message" -
  prepare "vek-tool summary $input: $what"
  run_tool "summary $input"
  check "$expected" "$message" -
  prepare "vek-tool import-summary $input: $what"
  run_tool "import-summary $input"
  check "$expected" "$message" -
  prepare "vek --headless, import $input: $what"
  give_commands "import $input"
  headless b.vkx
  check "$expected" "$message" -
  prepare "vek-tool run, import $input: $what"
  echo "import $input" >"$dir/script.txt"
  cp "$dir/script.txt" "$dir.before/"
  run_tool "run b.vkx script.txt"
  check "$expected" "$message" -
done | tee "$work/files.log"
grep -q "^FAIL" "$work/files.log" && failures=$((failures + 1))

# A text import's record passed over, by a base's commands and by a script: as import-text-summary
# above, a failure.
prepare "vek --headless, import bad.csv -s Delimited"
with_commands "$dir/setups.vkx" "import bad.csv -s Delimited" | tr '\n' '\r' >"$dir/setups.new"
mv "$dir/setups.new" "$dir/setups.vkx"
cp "$dir/setups.vkx" "$dir.before/"
headless setups.vkx
check 1 "3513: " -
prepare "vek-tool run, import bad.csv -s Delimited"
echo "import bad.csv -s Delimited" >"$dir/script.txt"
cp "$dir/script.txt" "$dir.before/"
run_tool "run setups.vkx script.txt"
check 1 "3513: " -

# An XML answer that holds errors (a template not found) is written, and the run fails.
prepare "vek --xml-request, an answer that holds errors"
headless --xml-request errors.xml --xml-answer answer.xml b.vkx
check 1 "Nothing here" answer.xml

# A headless notice carries its title.
prepare "vek --headless, a notice with its title"
give_commands "message Done -title Note -seconds 2"
headless b.vkx
check 0 "^3881: Note$" -
grep -qx "Done" "$dir/err" || fail "the text is not on the line after the title"

# --- vek's own options.
for row in "abc|8600" "0|8600" "100000|8600"; do
  value=${row%|*}
  name="vek --threads $value"
  prepare "$name"
  headless --threads "$value" b.vkx
  check 2 "$value" -
done
name="vek --user TOOLONG"
prepare "$name"
headless --user TOOLONG b.vkx
check 2 "TOOLONG" -
name="vek --user with no code"
prepare "$name"
headless --user "" b.vkx
check 2 "not a user code" -
name="vek --user with a tab"
prepare "$name"
headless --user "$(printf 'A\tB')" b.vkx
check 2 "not a user code" -

# --- The user code on every road: one reader takes it as given, and the stamp a change writes reads
# back. Regression: vek-tool took " A" and wrote "S2612170000 A", a line the next open refused (3816),
# while vek trimmed the blank. Each row: what | the code | taken. A code taken stamps the changed cards
# with itself after their time ("S" and ten digits), and the saved base opens again.
stamp_rows() {
  cat <<'ROWS'
letters|AB|yes
a blank within|a b|yes
a blank after|AB |yes
a blank first| A|no
a digit first|1AB|no
a minus first|-AB|no
a colon first|:A|no
ROWS
}
# stamped CODE FILE: FILE has a change stamp of CODE, and opens again.
stamped() {
  tr '\r' '\n' <"$dir/$2" | grep -q "^S[0-9]\{10,12\}$1\(	\|$\)" || { fail "no stamp of \"$1\" in $2"; return 1; }
  (cd "$dir" && HOME=$work XDG_CONFIG_HOME= "$tool" summary "$2" >/dev/null 2>"$dir/err") || { fail "$2 does not open again"; return 1; }
}
stamp_rows | while IFS='|' read -r what code taken; do
  if [ "$taken" = yes ]; then expected=0; message=-; made=out.vkx; else expected=2; message=8601; made=-; fi
  prepare "vek-tool aggregate --user, $what"
  run_tool "aggregate b.vkx \"Sales by card\" -months --save out.vkx --user \"$code\""
  check "$expected" "$message" "$made" && { [ "$taken" = no ] || stamped "$code" out.vkx; }
  prepare "vek-tool transform --user, $what"
  run_tool "transform b.vkx \"Sales by card\" TF=Sale TT=Sold --save out.vkx --user \"$code\""
  check "$expected" "$message" "$made" && { [ "$taken" = no ] || stamped "$code" out.vkx; }
  prepare "vek --headless --user, $what"
  give_commands 'transform "Sales by card" TF=Sale TT=Sold' "save out.vkx"
  headless --user "$code" b.vkx
  [ "$taken" = yes ] || message="not a user code"
  check "$expected" "$message" "$made" && { [ "$taken" = no ] || stamped "$code" out.vkx; }
  # The command "signature" refuses such a code, so the change after it has none (4150).
  prepare "vek --headless, signature, $what"
  give_commands "signature \"$code\"" 'transform "Sales by card" TF=Sale TT=Sold' "save out.vkx"
  headless b.vkx
  if [ "$taken" = yes ]; then check 0 - out.vkx && stamped "$code" out.vkx; else check 1 "8601: " -; fi
done | tee "$work/stamps.log"
grep -q "^FAIL" "$work/stamps.log" && failures=$((failures + 1))

[ "$failures" -eq 0 ]
