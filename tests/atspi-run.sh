#!/usr/bin/env bash
# Starts the accessibility bus, the AT-SPI check and then the program with its accessibility
# bridge on, so that the program learns at its start which events the check listens to. Needs
# DISPLAY (with a window manager) and a session bus.
#   atspi-run.sh VELORA CHECK.py
set -euo pipefail
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill $bus ${prog:-} 2>/dev/null || true' EXIT
/usr/bin/python3 "$2" &
check=$!
sleep 1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$1" >/dev/null 2>&1 &
prog=$!
wait $check
