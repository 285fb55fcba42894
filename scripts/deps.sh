#!/usr/bin/env bash
# Installs the Debian packages Velora needs, only those that are missing.
#   deps.sh run    what building and playing need
#   deps.sh test   that and everything the tests, checks and benchmarks need
set -euo pipefail
what=${1:-test}
. "$(dirname "$0")/release-names.sh"
# Building and running: the compiler and Qt, libjpeg, the fonts the windows are designed with,
# Qt's German texts and its Wayland plugin, for Wayland sessions; the SVG icon engine for the
# window icon; Qt's SQLite driver, a plugin, for the learning record (Lernstand), and SQLite's
# own headers, for what the record asks SQLite directly.
run_pkgs=(cmake make g++ pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-svg-dev "$svg_plugins" libgl-dev libqt6sql6-sqlite libsqlite3-dev
          libjpeg-dev
          fonts-dejavu-core qt6-translations-l10n qt6-wayland)
# The tests: Google Benchmark (built with them, so that it keeps compiling) and an X server to
# run the windows on; every further check brings its own list in deps.d/, one package a line.
test_pkgs=(libbenchmark-dev xvfb xauth x11-utils imagemagick)
case "$what" in
  run) pkgs=("${run_pkgs[@]}") ;;
  test)
    pkgs=("${run_pkgs[@]}" "${test_pkgs[@]}")
    here=$(dirname "$0")
    for list in "$here"/deps.d/*.txt; do
      [ -f "$list" ] || continue
      while read -r p; do
        p=${p%%#*}; p=${p//[[:space:]]/}
        [ -n "$p" ] && pkgs+=("$p")
      done < "$list"
    done ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
