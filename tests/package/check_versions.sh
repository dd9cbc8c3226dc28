#!/usr/bin/env bash
# Every program prints the project's version with --version, as "NAME
# VERSION", and its options with --help (on stdout, exit 0, no display
# needed), and prints its usage on a bad option (exit 2).
#
#   check_versions.sh VERSION TARVIK TARVIK-CLI TARVIK-SIM
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: $0 VERSION TARVIK TARVIK-CLI TARVIK-SIM" >&2; exit 2; }
version=$1
shift
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# No display: tarvik must answer --version and --help before it needs one.
unset DISPLAY WAYLAND_DISPLAY
for program in "$@"; do
  name=$(basename "$program")
  out=$("$program" --version 2>&1); rc=$?
  [ $rc -eq 0 ] && [ "$out" = "$name $version" ] || fail "$name --version: exit $rc, '$out', expected '$name $version'"
  for help in --help -h; do
    out=$("$program" $help 2>/dev/null); rc=$?
    [ $rc -eq 0 ] || fail "$name $help: exit $rc"
    [[ "$(head -n 1 <<<"$out")" == "usage: $name "* ]] || fail "$name $help: first line '$(head -n 1 <<<"$out")'"
    grep -q -- '--version' <<<"$out" || fail "$name $help does not list --version"
    grep -q '^Exit status: 0 success' <<<"$out" || fail "$name $help does not give the exit status"
  done
  # tarvik reads its other options once Qt is up, hence a platform here.
  err=$(QT_QPA_PLATFORM=offscreen "$program" --no-such-option 2>&1 >/dev/null); rc=$?
  [ $rc -eq 2 ] || fail "$name --no-such-option: exit $rc, expected 2"
  grep -q "usage: " <<<"$err" || fail "$name --no-such-option printed no usage: '$err'"
  echo "$name: $("$program" --version 2>&1)"
done
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
