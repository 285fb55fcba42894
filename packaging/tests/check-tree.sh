#!/usr/bin/env bash
# Checks an installed Velora tree, either a DESTDIR install or an unpacked Debian package.
#   check-tree.sh ROOT PREFIX APP_ID ICON_NAME VERSION SIZE...
# ROOT is the folder the tree was put in, PREFIX the configured install prefix below it. Every
# fault is named; the status is 0 only when there is none.
set -u
root=$1 prefix=$2 appid=$3 icon=$4 version=$5
shift 5
sizes=("$@")
top=$root$prefix
faults=0
bad() { echo "FAIL: $*" >&2; faults=$((faults + 1)); }

# ImageMagick 7 is "magick"; 6 has only the older names, which 7 keeps only with a warning.
if command -v magick >/dev/null; then magick=(magick) identify=(magick identify)
else magick=(convert) identify=(identify); fi
is_jpeg() { [ "$(head -c 3 "$1" | od -An -tx1 | tr -d ' \n')" = ffd8ff ]; }
has_flags() { # DIR: the sixteen pictures the program opens as ./flags/N.jpg, and their @2x twins
  local n f ok=0 both own twin
  for n in $(seq 1 16); do
    both=0
    for f in $n.jpg $n@2x.jpg; do
      if [ ! -f "$1/flags/$f" ]; then bad "no flags/$f in $1"; both=1
      elif ! is_jpeg "$1/flags/$f"; then bad "flags/$f in $1 is no JPEG"; both=1; fi
    done
    [ $both -eq 0 ] || { ok=1; continue; }
    # The twin is the same drawing at twice the size.
    own=$("${identify[@]}" -format '%w %h' "$1/flags/$n.jpg" 2>&1)
    twin=$("${identify[@]}" -format '%w %h' "$1/flags/$n@2x.jpg" 2>&1)
    if ! [[ $own =~ ^([0-9]+)\ ([0-9]+)$ ]] \
        || [ "$twin" != "$((BASH_REMATCH[1] * 2)) $((BASH_REMATCH[2] * 2))" ]; then
      bad "flags/$n@2x.jpg in $1 is '$twin', flags/$n.jpg '$own': not twice the size"; ok=1
    fi
  done
  return $ok
}

[ -f "$top/bin/velora" ] && [ -x "$top/bin/velora" ] || bad "no executable $prefix/bin/velora"

data=$top/share/velora
has_flags "$data"
count=$(find "$data/flags" -type f 2>/dev/null | wc -l)
[ "$count" -eq 32 ] || bad "$count files in share/velora/flags, not 32"

# The menu entry: the keys of its [Desktop Entry] group, not of any action group.
desktop=$top/share/applications/$appid.desktop
key() {
  awk -v k="$1" '/^\[/ { g = ($0 == "[Desktop Entry]") }
                 g && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }' "$desktop"
}
if [ ! -f "$desktop" ]; then
  bad "no desktop entry share/applications/$appid.desktop"
else
  exec_cmd=$(key Exec); exec_cmd=${exec_cmd%% *}
  case $exec_cmd in
    /*) [ -x "$root$exec_cmd" ] || bad "Exec=$exec_cmd is not an executable of the tree" ;;
    '') bad "the desktop entry has no Exec=" ;;
    *) [ -x "$top/bin/$exec_cmd" ] || bad "Exec=$exec_cmd is not in $prefix/bin" ;;
  esac
  # Started from the menu, the program must find ./flags in its Path= folder.
  path=$(key Path)
  case $path in
    /*) has_flags "$root$path" || bad "Path=$path does not hold the flag pictures" ;;
    *) bad "Path= is not an absolute folder: '$path'" ;;
  esac
  [ "$(key Icon)" = "$icon" ] || bad "Icon=$(key Icon), expected $icon"
fi

# What the file itself says, from its PNG header: "PNG WIDTH HEIGHT alpha|opaque". Whether it
# has an alpha channel is the colour type (4: grey and alpha, 6: RGBA) or a tRNS chunk; image
# tools word this differently from release to release.
png_facts() {
  local f=$1 sig
  [ -f "$f" ] || { echo "missing"; return; }
  sig=$(od -An -N8 -tx1 "$f" | tr -d ' \n')
  [ "$sig" = 89504e470d0a1a0a ] || { echo "not a PNG"; return; }
  od -An -j16 -N10 -tu1 -v "$f" | tr -s ' \n' ' ' | awk -v trns="$(grep -c tRNS "$f")" '{
      w = (($1 * 256 + $2) * 256 + $3) * 256 + $4; h = (($5 * 256 + $6) * 256 + $7) * 256 + $8
      a = ($10 == 4 || $10 == 6 || trns > 0) ? "alpha" : "opaque"; print "PNG", w, h, a }'
}
icons=$top/share/icons/hicolor
[ -f "$icons/scalable/apps/$icon.svg" ] || bad "no scalable/apps/$icon.svg"
for s in "${sizes[@]}"; do
  png=$icons/${s}x${s}/apps/$icon.png
  if [ ! -f "$png" ]; then bad "no ${s}x${s}/apps/$icon.png"; continue; fi
  got=$(png_facts "$png")
  [ "$got" = "PNG $s $s alpha" ] || bad "${s}x${s}/apps/$icon.png is '$got', expected 'PNG $s $s alpha'"
  # The rounded corners are see-through, the middle is solid.
  alpha=$("${magick[@]}" "$png" -format '%[fx:p{0,0}.a < 0.05 ? 1 : 0] %[fx:p{w/2,h/2}.a > 0.95 ? 1 : 0]' info:)
  [ "$alpha" = "1 1" ] || bad "${s}x${s}/apps/$icon.png: corner/centre opacity test gave '$alpha', expected '1 1'"
  # The same size for a 200 % screen, at twice the pixels.
  png2=$icons/${s}x${s}@2/apps/$icon.png
  got=$(png_facts "$png2")
  [ "$got" = "PNG $((s * 2)) $((s * 2)) alpha" ] || bad "${s}x${s}@2/apps/$icon.png is '$got', expected 'PNG $((s * 2)) $((s * 2)) alpha'"
done

meta=$top/share/metainfo/$appid.metainfo.xml
if [ ! -f "$meta" ]; then
  bad "no metainfo share/metainfo/$appid.metainfo.xml"
else
  grep -q "<id>$appid</id>" "$meta" || bad "metainfo id is not $appid"
  grep -q "<launchable type=\"desktop-id\">$appid.desktop</launchable>" "$meta" \
    || bad "metainfo does not launch $appid.desktop"
  grep -q "<release version=\"$version\"" "$meta" || bad "metainfo has no release $version"
  # AppStream's own view of the tree: the metainfo's desktop entry and icon must be there.
  appstreamcli validate-tree --no-net "$root" >&2 || bad "appstreamcli validate-tree rejects the tree"
fi

doc=$top/share/doc/velora
[ -s "$doc/copyright" ] || bad "no share/doc/velora/copyright"
if gzip -t "$doc/changelog.gz" 2>/dev/null; then
  head=$(gzip -dc "$doc/changelog.gz" | head -n 1)
  case $head in "velora ($version) "*) ;; *) bad "changelog starts '$head', not with version $version" ;; esac
else
  bad "no gzip-compressed share/doc/velora/changelog.gz"
fi
gzip -t "$top/share/man/man6/velora.6.gz" 2>/dev/null || bad "no compressed manual page man6/velora.6.gz"

echo "checked $top: $faults fault(s)"
[ "$faults" -eq 0 ]
