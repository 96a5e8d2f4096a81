#!/bin/sh
# Runs a Windows program under Wine, for ctest.
#
#   run-under-wine.sh WINE64 WINESERVER PROGRAM [ARGUMENT...]
#
# Wine's server and its system processes hold on to the standard streams of
# the program that started them, for as long as they run, and ctest waits
# until a test's output pipe is closed. So when no server runs yet, one is
# started here, kept a while after its last client, and its system processes
# are brought up by a program of their own, all with their streams away from
# the test's.
set -e
wine64=$1
wineserver=$2
shift 2
if "$wineserver" --persistent=30 </dev/null >/dev/null 2>&1; then
  "$wine64" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi
exec "$wine64" "$@"
