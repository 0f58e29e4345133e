#!/usr/bin/env bash
# Starts the real quellon binary on a real X server (Xvfb) with a data file on
# the command line, waits for its main window, takes a screenshot and checks
# that it shows a drawn window, then expects the program to quit cleanly.
# What the offscreen tests cannot see: the platform plugin, fonts, start-up.
#
#   start_under_xvfb.sh QUELLON_BINARY DATA_FILE WORK_DIR
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/setup installs it)"; exit 1; }
  # Search a free display from a random number: xvfb-run -a races with
  # other servers started at the same moment from the same number.
  exec xvfb-run -a -n $((100 + RANDOM % 400)) -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" --inside "$@"
fi
shift
bin=$1 data=$2 work=$3
rm -rf "$work"
mkdir -p "$work/home"
export QUELLON_HOME="$work/home"
# The user settings (recent files, window places) stay inside the test folder.
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
# Long enough for a sanitizer build to start, load the file and be photographed.
quit_after_ms=${QUELLON_SMOKE_QUIT_AFTER_MS:-20000}

timeout 90 "$bin" --quit-after "$quit_after_ms" "$data" >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!

fail() {
  echo "FAIL: $*"
  echo "--- program output:"; cat "$work/stdout.txt" "$work/stderr.txt" || true
  kill "$pid" 2>/dev/null || true
  exit 1
}

windows() { xwininfo -root -tree 2>/dev/null || true; }

# The main window is mapped with its title.
for _ in $(seq 1 200); do
  if windows | grep -q '"Quellon"'; then break; fi
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
  sleep 0.1
done
windows | grep -q '"Quellon"' || fail "no window titled Quellon after 20 s"

# Let it load the file and paint.
sleep 3
if windows | grep -Eq '"(Error|Warning)[!.]?"'; then
  fail "a message box is open: $(windows | grep -E '"(Error|Warning)[!.]?"')"
fi

import -window root "$work/screen.png" || fail "no screenshot"
colours=$(identify -format '%k' "$work/screen.png")
echo "screenshot: $work/screen.png, $colours colours"
[ "$colours" -gt 32 ] || fail "the screen is blank or nearly so ($colours colours)"

status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program did not quit cleanly (exit status $status)"

# The first start wrote config.ini and a picture of every shipped model.
[ -f "$QUELLON_HOME/config.ini" ] || fail "no config.ini after the first start"
pictures=$(find "$QUELLON_HOME/Models" -name '*.jpg' 2>/dev/null | wc -l)
[ "$pictures" -ge 16 ] || fail "the folder Models holds $pictures pictures, not 16"
echo "PASS"
