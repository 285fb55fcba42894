#!/usr/bin/env bash
# Checks the built Debian package without installing it: control fields, file list, and the
# unpacked tree (check-tree.sh).
#   check-deb.sh DEB SCRATCH VERSION APP_ID ICON_NAME SIZE...
set -u
deb=$1 scratch=$2 version=$3 appid=$4 icon=$5
shift 5
sizes=("$@")
faults=0
bad() { echo "FAIL: $*" >&2; faults=$((faults + 1)); }
[ -f "$deb" ] || { echo "FAIL: no package $deb (make package builds it)" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velora ] || bad "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || bad "Version: $(field Version), expected $version"
arch=$(dpkg --print-architecture)
[ "$(field Architecture)" = "$arch" ] || bad "Architecture: $(field Architecture), expected $arch"
for f in Maintainer Section Description; do
  [ -n "$(field $f)" ] || bad "no $f field"
done
echo "Depends: $(field Depends)"
# Whether a relationship field names the package, alone or as one of alternatives.
names() { field "$1" | tr ',|' '\n\n' | awk -v p="$2" '$1 == p { found = 1 } END { exit !found }'; }
# The packages that hold, on this system, the libraries the program links (found by shlibdeps)
# and the pieces it loads without linking them (the X11 platform plugin, the SVG icon engine, the
# SQLite driver of Qt SQL):
# their names differ between releases (libqt6core6, libqt6core6t64, ...), so they are asked of
# dpkg, by the files they own.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for f in libc.so.6 libstdc++.so.6 libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6 libQt6Sql.so.6 libjpeg.so.62 \
         platforms/libqxcb.so iconengines/libqsvgicon.so sqldrivers/libqsqlite.so; do
  owner=$(dpkg -S "*/$multiarch/*$f" 2>/dev/null | awk -F: -v f="/$f" 'index($0, f) { print $1; exit }')
  if [ -z "$owner" ]; then bad "no installed package holds $f"; continue; fi
  names Depends "$owner" || bad "Depends lacks $owner (which holds $f)"
done
# The fixed-pitch font of the answer list.
names Depends fonts-dejavu-core || bad "Depends lacks fonts-dejavu-core"

# Recommended: Qt's Wayland plugin, for sessions without an X server.
names Recommends qt6-wayland || bad "Recommends lacks qt6-wayland: $(field Recommends)"

list=$(dpkg-deb -c "$deb") || { echo "FAIL: dpkg-deb cannot list $deb" >&2; exit 1; }
paths=$(printf '%s\n' "$list" | awk '{ print $6 }')
owners=$(printf '%s\n' "$list" | awk '$2 != "root/root" { print $6 }')
[ -z "$owners" ] || bad "not owned by root: $owners"
outside=$(printf '%s\n' "$paths" | grep -Ev '^\./(usr/)?$|^\./usr/(bin|share)/')
[ -z "$outside" ] || bad "files outside /usr/bin and /usr/share: $outside"
want=(./usr/bin/velora
      ./usr/share/applications/$appid.desktop
      ./usr/share/metainfo/$appid.metainfo.xml
      ./usr/share/icons/hicolor/scalable/apps/$icon.svg
      ./usr/share/doc/velora/copyright
      ./usr/share/doc/velora/changelog.gz
      ./usr/share/man/man6/velora.6.gz)
for n in $(seq 1 16); do want+=(./usr/share/velora/flags/$n.jpg ./usr/share/velora/flags/$n@2x.jpg); done
for s in "${sizes[@]}"; do want+=(./usr/share/icons/hicolor/${s}x${s}/apps/$icon.png); done
for f in "${want[@]}"; do
  printf '%s\n' "$paths" | grep -qxF "$f" || bad "package lacks $f"
done

rm -rf "$scratch"
mkdir -p "$scratch"
if dpkg-deb -x "$deb" "$scratch"; then
  bash "$(dirname "$0")/check-tree.sh" "$scratch" /usr "$appid" "$icon" "$version" "${sizes[@]}" \
    || bad "the unpacked package has faults (above)"
else
  bad "dpkg-deb cannot unpack $deb"
fi
echo "checked $deb: $faults fault(s)"
[ "$faults" -eq 0 ]
