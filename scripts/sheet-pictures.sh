#!/usr/bin/env bash
# Remakes the pictures of the worksheets in docs/: every sheet and its key as the program writes
# them (variant 12, A4), rendered by poppler in colour and in grey, as a black-and-white printer
# would have them.   scripts/sheet-pictures.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
velora=${1:-$here/build}/velora
out=$here/docs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for sheet in karte hauptstaedte flaggen; do
  "$velora" --arbeitsblatt "$sheet" --variante 12 --ausgabe "$tmp/$sheet.pdf" 2>/dev/null
  pdftoppm -r 40 -png "$tmp/$sheet.pdf" "$tmp/$sheet"
  pdftoppm -r 40 -png -gray "$tmp/$sheet.pdf" "$tmp/$sheet-grau"
  mv "$tmp/$sheet-1.png" "$out/sheet-$sheet.png"
  mv "$tmp/$sheet-2.png" "$out/sheet-$sheet-loesung.png"
  mv "$tmp/$sheet-grau-1.png" "$out/sheet-$sheet-grau.png"
  rm -f "$tmp/$sheet-grau-2.png"
done
"$velora" --arbeitsblatt hauptstaedte --umgekehrt --variante 12 --ohne-loesung --ausgabe "$tmp/umgekehrt.pdf" 2>/dev/null
pdftoppm -r 40 -png "$tmp/umgekehrt.pdf" "$tmp/umgekehrt"
mv "$tmp/umgekehrt-1.png" "$out/sheet-hauptstaedte-umgekehrt.png"
ls -l "$out"/sheet-*.png
