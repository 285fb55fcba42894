#!/usr/bin/env bash
# The screenshots in docs/ of the program on today's desktops: on a 200 % X screen, under
# Wayland (Weston, nested in Xvfb so that its screen can be photographed) and in two dark colour
# schemes (qt6ct's "darker", GTK's Adwaita dark). Run from anywhere; uses build/ (BUILD=...)
# as `make test` configures it, with the tests on.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
docs=$top/docs
cmake --build "$build" --target screenshots pauseplay flag_pictures
cd "$build"
scratch=$(mktemp -d)
# What it plays goes into a learning record of its own, not the user's.
export XDG_DATA_HOME=$scratch/data
trap 'rm -rf "$scratch"' EXIT

# 200 %: Xft.dpi 192 as a desktop sets it; the tool grabs the windows at device resolution.
"$top/tests/xvfb-dpi.sh" 192 2560x1600 env QT_QPA_PLATFORM=xcb ./screenshots "$scratch/hidpi" >/dev/null
cp "$scratch/hidpi/capitals.png" "$docs/hidpi-capitals.png"
cp "$scratch/hidpi/picker.png" "$docs/hidpi-picker.png"
cp "$scratch/hidpi/map-solution.png" "$docs/hidpi-map.png"
cp "$scratch/hidpi/review.png" "$docs/hidpi-review.png"

# Dark colour schemes, through the platform themes a desktop would use.
mkdir -p "$scratch/config/qt6ct"
cat >"$scratch/config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=qt6ct \
    XDG_CONFIG_HOME="$scratch/config" ./screenshots "$scratch/qt6ct" >/dev/null
cp "$scratch/qt6ct/areas.png" "$docs/dark-qt6ct.png"
cp "$scratch/qt6ct/map-solution.png" "$docs/dark-map.png"
cp "$scratch/qt6ct/review.png" "$docs/dark-review.png"
xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 \
    GTK_THEME=Adwaita:dark ./screenshots "$scratch/adwaita" >/dev/null
cp "$scratch/adwaita/areas.png" "$docs/dark-adwaita.png"

# Wayland: Weston's own frame drawn by Qt; the picker without one. Weston's output is photographed
# from the Xvfb it runs in, at the two moments pauseplay stops.
runtime=$scratch/runtime
mkdir -m 700 "$runtime"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
weston=""
cleanup() {
    [ -n "$weston" ] && kill "$weston" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
sleep 1
DISPLAY=$display XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --socket=wayland-shots \
    --width=1600 --height=1000 --use-pixman >/dev/null 2>&1 &
weston=$!
for _ in $(seq 100); do [ -S "$runtime/wayland-shots" ] && break; sleep 0.1; done
sleep 1 # the desktop shell draws its panel
coproc PLAY { XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-shots QT_QPA_PLATFORM=wayland ./pauseplay; }
for moment in picker judged; do
  read -r said <&"${PLAY[0]}"
  [ "$said" = "$moment" ] || { echo "pauseplay said '$said', expected $moment" >&2; exit 1; }
  # The Weston window inside the X screen, without its own frame.
  DISPLAY=$display import -window root -crop 1600x1000+0+0 +repage "$docs/wayland-$moment.png"
  echo >&"${PLAY[1]}"
done
wait "$PLAY_PID" || true
ls -l "$docs"/hidpi-*.png "$docs"/dark-*.png "$docs"/wayland-*.png
