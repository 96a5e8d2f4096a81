#!/bin/sh
# Runs a Windows program under Wine, for ctest.
#
#   run-under-wine.sh WINE64 WINESERVER RETRY_LOG PROGRAM [ARGUMENT...]
#
# Wine's server and its system processes hold on to the standard streams of
# the program that started them, for as long as they run, and ctest waits
# until a test's output pipe is closed. So when no server runs yet, one is
# started here, kept a while after its last client, and its system processes
# are brought up by a program of their own, all with their streams away from
# the test's.
#
# Under load, wine64 now and then ends within milliseconds with status 1
# and no output at all, before the program has run (in one run of the suite
# in five to fifteen on a loaded machine); the same start made again runs.
# Every program that runs here writes before it can fail (the test
# framework's first line, or the tool's message), so a silent failure is a
# start that did not happen, and it is made again, three times in all. The
# program's output is kept apart meanwhile and passed on whole. Each start
# made again adds a line with its cause to RETRY_LOG, never to the program's
# output, which tests match: .ci/run counts them, so that a start that fails
# more often is seen.
set -e
wine64=$1
wineserver=$2
retry_log=$3
shift 3
if "$wineserver" --persistent=30 </dev/null >/dev/null 2>&1; then
  "$wine64" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi
kept=$(mktemp -d)
trap 'rm -rf "$kept"' EXIT
attempt=1
while :; do
  status=0
  start=$(date +%s%N)
  "$wine64" "$@" >"$kept/out" 2>"$kept/err" || status=$?
  if [ "$status" -eq 0 ] || [ -s "$kept/out" ] || [ -s "$kept/err" ] || [ "$attempt" -eq 3 ]; then
    break
  fi
  # One write of one line, so that tests running at once keep their lines whole.
  printf '%s start %d of 3 of %s ended with status %d and no output after %d ms; made again\n' \
    "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$attempt" "$*" "$status" $((($(date +%s%N) - start) / 1000000)) \
    >>"$retry_log"
  attempt=$((attempt + 1))
done
cat "$kept/out"
cat "$kept/err" >&2
exit "$status"
