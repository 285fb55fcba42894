#!/bin/sh
# Runs a command on a private X server whose screen and Xft.dpi both say DPI, as a desktop set to
# that resolution does: xvfb-dpi.sh DPI WIDTHxHEIGHT command [args...]
# -noreset keeps the resource database once xrdb has disconnected.
set -eu
dpi=$1
size=$2
shift 2
exec xvfb-run -a -s "-noreset -dpi $dpi -screen 0 ${size}x24" \
    sh -c 'echo "Xft.dpi: $0" | xrdb -merge && exec "$@"' "$dpi" "$@"
