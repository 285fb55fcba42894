#!/usr/bin/env bash
# The Debian package names that differ between the releases Velora is built on, chosen from this
# system's /etc/os-release; everything else is named alike on Debian 12 and 13. Sourced by
# deps.sh; `release-names.sh VARIABLE` prints one of them (for the package's Depends).
. /etc/os-release
case "${VERSION_ID:-}" in
  # Qt's SVG icon engine, which draws the window icon: part of the SVG library's package on 12,
  # a package of its own from 13 on (unstable and later releases alike).
  12) svg_plugins=libqt6svg6 ;;
  *) svg_plugins=qt6-svg-plugins ;;
esac
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  [ $# -eq 1 ] && [ -n "${!1:-}" ] || { echo "usage: $0 svg_plugins" >&2; exit 2; }
  printf '%s\n' "${!1}"
fi
