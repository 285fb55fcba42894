#!/usr/bin/env bash
# Runs a test program on the X server in DISPLAY under a window manager (openbox), as a desktop
# user has one: it activates windows as they are shown and hands the focus back when a dialog
# closes. The server must run with -noreset, or the keyboard layout set here is gone as soon as
# setxkbmap disconnects.
set -euo pipefail
# A German keyboard, as the quiz's users have: the umlauts have keys of their own, so xdotool
# need not map spare keys for them for a moment (which a loaded machine can read after the fact).
setxkbmap de
if ! setxkbmap -query | grep -Eq '^layout: +de$'; then
  echo "with-wm.sh: the keyboard layout did not hold (is the X server running with -noreset?)" >&2
  exit 1
fi
log=$(mktemp)
openbox --sm-disable --config-file /dev/null >"$log" 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true; rm -f "$log"' EXIT
# The window manager is up once it owns the screen's WM selection.
up=""
for _ in $(seq 600); do # up to 30 s on a loaded machine
  kill -0 $wm 2>/dev/null || break
  out=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || true)
  case $out in *"window id"*) up=1; break ;; esac
  sleep 0.05
done
if [ -z "$up" ]; then
  echo "with-wm.sh: openbox did not come up:" >&2
  cat "$log" >&2
  exit 1
fi
"$@"
