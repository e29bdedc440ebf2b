#!/usr/bin/env bash
# Runs a command under an Xvfb of its own, whose display number the server picks itself
# (-displayfd): test runs side by side, of this checkout or another, never meet on one display, as
# they could with xvfb-run -a. The command's exit status is returned; 1 if the server never came up.
#   xvfb_session.sh SCREEN COMMAND...   (SCREEN as WIDTHxHEIGHTxDEPTH)
set -uo pipefail
screen=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/kelmor-xvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.log" &
server=$!
trap 'kill $server 2> /dev/null; wait $server 2> /dev/null; rm -rf "$dir"' EXIT
# The number comes once the server takes connections; a minute is only a watchdog.
until=$((SECONDS + 60))
while [ ! -s "$dir/display" ] && [ $SECONDS -lt $until ] && kill -0 $server 2> /dev/null; do sleep 0.1; done
display=$(head -1 "$dir/display" 2> /dev/null)
[ -n "$display" ] || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
DISPLAY=":$display" "$@"
