#!/usr/bin/env bash
# ddhost's answers to bad input: a message on stderr, nothing on stdout, exit status 2.
set -u
ddhost="$1"
fail=0
expect_usage_error() {
  local out err rc
  out=$("$ddhost" "$@" 2>/tmp/ddhost-cli-err.$$); rc=$?
  err=$(cat /tmp/ddhost-cli-err.$$)
  if [ "$rc" -ne 2 ] || [ -n "$out" ] || [ -z "$err" ]; then
    echo "FAIL: ddhost $* -> status $rc, stdout '${out:0:80}', stderr '${err:0:80}'"; fail=1
  fi
}
expect_usage_error show variable no_such_variable
expect_usage_error show widget tag
expect_usage_error show variable tag --set no_such_variable=1
expect_usage_error show variable tag --set =1
expect_usage_error show variable tag --set novalue
expect_usage_error dump --set vh85_select_distance_unit
expect_usage_error trace menu nonesuch
expect_usage_error items gadgets
expect_usage_error frobnicate
# A good request succeeds.
"$ddhost" show variable vh01_empty_calibration --set vh85_select_distance_unit=44 | grep -q 'max 121.4' \
  || { echo "FAIL: show with --set"; fail=1; }
"$ddhost" items | tail -n 1 | grep -qx 'items: 386' || { echo "FAIL: items count"; fail=1; }
rm -f /tmp/ddhost-cli-err.$$
[ "$fail" -eq 0 ] && echo "ddhost cli: all passed"
exit "$fail"
