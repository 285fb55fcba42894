#!/usr/bin/env bash
# Installs the built Debian package with apt, starts the program the way its menu entry does
# (Exec= in the Path= folder) on a private X server, checks that its window comes up with the
# flag pictures the package holds, and removes the package again. Changes the system: run as
# root or as a user who may use sudo.
#   check-installed.sh DEB
set -u
deb=$(realpath "$1")
faults=0
bad() { echo "FAIL: $*" >&2; faults=$((faults + 1)); }
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
[ -f "$deb" ] || { echo "FAIL: no package $deb" >&2; exit 1; }

was_installed=""
dpkg-query -W -f='${Status}' velora 2>/dev/null | grep -q 'install ok installed' && was_installed=1
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$deb" \
  || { echo "FAIL: apt-get cannot install $deb" >&2; exit 1; }

# The package's one menu entry.
entry=/$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -E '^\./usr/share/applications/[^/]+\.desktop$' | head -n1 | cut -c3-)
[ -f "$entry" ] || bad "the package installed no menu entry"
key() { sed -n "s/^$1=//p" "$entry" | head -n1; }
exec_line=$(key Exec) path=$(key Path)
[ -n "$exec_line" ] || bad "the installed menu entry has no Exec="
[ -d "$path" ] || bad "the installed menu entry's Path=$path is not a folder"
for n in $(seq 1 16); do
  [ -s "$path/flags/$n.jpg" ] || bad "the installed program has no $path/flags/$n.jpg"
done

if [ "$faults" -eq 0 ]; then
  # The menu entry's Exec= has no field codes (%f, %u ...) to expand: it is taken word by word.
  # A data folder of its own: one question is answered (Space asks, Return judges), and the
  # learning record must hold it, which needs the SQLite driver the package depends on.
  data=$(mktemp -d)
  out=$(XDG_DATA_HOME=$data xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    cd "$1" || exit 1
    $2 >/dev/null 2>&1 &
    prog=$!
    trap "kill $prog 2>/dev/null" EXIT
    win=$(timeout 30 xdotool search --sync --onlyvisible --pid $prog --name "^Velora\$" | head -n1)
    [ -n "$win" ] || { echo "no window"; exit 1; }
    sleep 1
    kill -0 $prog 2>/dev/null || { echo "the program ended"; exit 1; }
    echo "window $(xdotool getwindowname "$win")"
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key --delay 200 space Return
    for _ in $(seq 50); do
      [ -s "$XDG_DATA_HOME/velora/lernstand.sqlite" ] && break
      sleep 0.2
    done
    sleep 1' start "$path" "$exec_line" 2>&1)
  case $out in
    *"window Velora"*) echo "started from the menu entry: $out" ;;
    *) bad "the installed program did not start from its menu entry: $out" ;;
  esac
  rows=$(python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM answers").fetchone()[0])' \
           "$data/velora/lernstand.sqlite" 2>&1)
  [ "$rows" = 1 ] || bad "the installed program did not record the answer in $data/velora/lernstand.sqlite: $rows"
  rm -rf "$data"
fi

if [ -z "$was_installed" ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq velora >/dev/null || bad "apt-get cannot remove velora"
  [ ! -e /usr/bin/velora ] || bad "/usr/bin/velora is still there after removing the package"
fi
echo "checked the installed $deb: $faults fault(s)"
[ "$faults" -eq 0 ]
