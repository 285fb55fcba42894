#!/bin/sh
# Runs a command as the only client of a private, headless Weston and takes the compositor down
# afterwards: weston-run.sh command [args...]. Wayland wants a runtime folder of mode 0700 owned
# by the user; it is made here and removed again.
set -u
runtime=$(mktemp -d "${TMPDIR:-/tmp}/velora-wayland.XXXXXX") || exit 1
chmod 700 "$runtime"
socket=wayland-velora
weston_pid=""
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null
        wait "$weston_pid" 2>/dev/null
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --socket=$socket \
    --width=1600 --height=1000 --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
# The socket appears once the compositor is up (it gives up by itself if it cannot start).
tries=0
while [ ! -S "$runtime/$socket" ]; do
    if ! kill -0 "$weston_pid" 2>/dev/null || [ $tries -ge 200 ]; then
        echo "weston did not start:" >&2
        cat "$runtime/weston.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done

XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$@"
