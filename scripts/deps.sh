#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, only when one is missing.
set -euo pipefail
pkgs=(cmake make g++ pkg-config
      qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
      libjpeg-dev libbenchmark-dev
      fonts-dejavu-core qt6-translations-l10n
      xvfb xauth x11-utils imagemagick)
# Further checks bring their own lists, one package a line.
here=$(dirname "$0")
for list in "$here"/deps.d/*.txt; do
  [ -f "$list" ] || continue
  while read -r p; do
    p=${p%%#*}; p=${p//[[:space:]]/}
    [ -n "$p" ] && pkgs+=("$p")
  done < "$list"
done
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
