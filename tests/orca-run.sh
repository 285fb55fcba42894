#!/usr/bin/env bash
# Runs the program under the Orca screen reader, as a blind user has it, and lets a check play it
# from the keyboard and read what Orca said: Orca's speech goes through speech-dispatcher to an
# output module that writes each utterance to a file instead of a synthesiser. Orca and the
# program run in German; Qt turns its accessibility bridge on by itself, seeing Orca running.
# Needs DISPLAY (with a window manager) and a session bus.
#   orca-run.sh VELORA CHECK.py
set -euo pipefail
velora=$1 check=$2
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  # The Orca the check started last, should the check itself have been ended.
  [ -s "$work/orca.pid" ] && pids+=("$(cat "$work/orca.pid")")
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # Whatever does not end on its own within a few seconds is ended hard: nothing may outlive us.
  for _ in $(seq 50); do
    local left=""
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && left=1; done
    [ -z "$left" ] && break
    sleep 0.1
  done
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  # ORCA_RUN_KEEP=DIR keeps what was said and Orca's log, to look into a failure.
  if [ -n "${ORCA_RUN_KEEP:-}" ]; then cp "$work/spoken.txt" "$work"/orca.debug.* "$ORCA_RUN_KEEP"/ 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Nothing of the user's own set-up: a private home, runtime folder and Orca preferences.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$work/orca" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY

# German, as the quiz's users hear it; the locale is compiled into the work folder if the system
# has none, so that nothing outside it changes.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  mkdir -p "$work/locale"
  localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8"
  export LOCPATH=$work/locale
fi
export LANG=de_DE.UTF-8 LANGUAGE=de

# Speech-dispatcher stalls without an audio server, and Orca with it: one that plays to nothing.
pulseaudio --daemonize=no --exit-idle-time=-1 -n --load=module-null-sink \
  --load=module-native-protocol-unix --use-pid-file=no --disable-shm=yes >"$work/pulse.log" 2>&1 &
pids+=($!)

spoken=$work/spoken.txt
: >"$spoken"
mkdir -p "$work/speechd/modules"
cat >"$work/speechd/speechd.conf" <<EOF
AddModule "logger" "sd_generic" "logger.conf"
DefaultModule logger
DefaultLanguage "de"
LogDir "$work/speechd"
EOF
# One utterance a line, as Orca sent it.
cat >"$work/speechd/modules/logger.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $spoken"
AddVoice "de" "MALE1" "de"
AddVoice "en" "MALE1" "en"
GenericLanguage "de" "de" "utf-8"
GenericLanguage "en" "en" "utf-8"
EOF
for _ in $(seq 200); do # the audio server's socket, up to 20 s
  [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break
  sleep 0.1
done
speech-dispatcher -s -t 0 -C "$work/speechd" >"$work/speechd.out" 2>&1 &
pids+=($!)

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)

# The check starts Orca itself, anew for each program it starts.
status=0
SPOKEN=$spoken VELORA=$velora ORCA_PREFS=$work/orca ORCA_PIDFILE=$work/orca.pid ORCA_DEBUG=$work/orca.debug /usr/bin/python3 "$check" || status=$?
if [ $status -ne 0 ]; then
  echo "---- what Orca said ----" >&2
  cat "$spoken" >&2
  last=$(ls -t "$work"/orca.debug.* 2>/dev/null | head -n 1)
  echo "---- end of Orca's speech (the last Orca's log: tail) ----" >&2
  [ -n "$last" ] && tail -n 40 "$last" >&2
fi
exit $status
