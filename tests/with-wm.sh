#!/usr/bin/env bash
# Runs a test program on the X server in DISPLAY under a window manager (openbox), as a desktop
# user has one: it activates windows as they are shown and hands the focus back when a dialog
# closes.
set -euo pipefail
# A German keyboard, as the quiz's users have: the umlauts have keys of their own, so xdotool
# need not map spare keys for them for a moment (which a loaded machine can read after the fact).
setxkbmap de
openbox --sm-disable --config-file /dev/null >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
# The window manager is up once it owns the screen's WM selection.
for _ in $(seq 600); do # up to 30 s on a loaded machine
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
