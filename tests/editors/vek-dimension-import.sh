#!/bin/sh
# vek --headless on a base whose commands import a text file of components into its dimension
# "Accounts" (import -dim), save the base and quit. The file holds 19, 1910 and 1910 again: the saved
# base lists 1910 once, after its parent 19, and the error file (verbose, so a log) has one
# duplicate-component line.
# Usage: vek-dimension-import.sh VEK FIXTURES
vek=$1
fixtures=$2
case $vek in /*) ;; *) vek=$(pwd)/$vek ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The base is kept under another extension: its commands write files beside it, and tests that open
# every fixture base must not run them in the source tree.
cp "$fixtures/dimension-import.base" "$work/dimension-import.vkx"
cp "$fixtures/accounts.txt" "$work/"
(cd "$work" && HOME=$work XDG_CONFIG_HOME= DISPLAY= "$vek" --headless dimension-import.vkx >"$work/out" 2>"$work/err")
status=$?
failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
[ "$status" -eq 0 ] || { fail "exit status $status"; cat "$work/err"; }
grep -q "Sanitizer" "$work/err" && { fail "sanitizer report"; cat "$work/err"; }
[ -f "$work/out.vkx" ] || fail "out.vkx was not saved"
# The components of dimension 2, one per line, as the saved base lists them.
tr '\r' '\n' <"$work/out.vkx" | awk '/^##Dimension\t2$/ { on = 1; next } /^##/ { on = 0 } on && NF' >"$work/accounts"
codes=$(cut -f1 "$work/accounts" | grep -v '^-' | tr '\n' ' ')
[ "$codes" = "19 1910 " ] || { fail "the saved dimension lists \"$codes\", not \"19 1910 \""; cat "$work/accounts"; }
duplicates=$(tr '\r' '\n' <"$work/log.txt" 2>/dev/null | grep -c "duplicate component")
[ "$duplicates" -eq 1 ] || { fail "the log holds $duplicates duplicate-component lines"; tr '\r' '\n' <"$work/log.txt"; }
grep -q "not available" "$work/err" && fail "import -dim answered that it is not available"
[ "$failures" -eq 0 ] && echo "ok   import -dim"
[ "$failures" -eq 0 ]
