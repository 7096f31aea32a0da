#!/bin/sh
# Runs a Windows program under wine64 for CTest. Its output goes through a file, so that Wine's own
# service processes, which it may start and which outlive it, do not hold CTest's pipe open.
out=$(mktemp /tmp/wine-run.XXXXXX)
/usr/lib/wine/wine64 "$@" >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
