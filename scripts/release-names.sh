#!/usr/bin/env bash
# The Debian releases Velora is built on and the package names that differ between them, for this
# system's /etc/os-release; everything else is named alike on Debian 12, 13 and testing. Sourced
# by deps.sh, in-debian.sh and .ci/run; `release-names.sh VARIABLE` prints one of them (for the
# package's Depends, say).
. /etc/os-release
# This system's release: its number, or "testing", whose os-release has no VERSION_ID until the
# release is made (nor has unstable's, which is built and named like testing here).
this_release=${VERSION_ID:-testing}
# The stable releases, by number, and their codenames; testing's codename is read from the archive
# (in-debian.sh), so that "testing" goes on meaning testing after the next release.
stable_releases="12 13"
release_codename() { # NUMBER
  case "$1" in
    12) echo bookworm ;;
    13) echo trixie ;;
    *) return 1 ;;
  esac
}
case "$this_release" in
  # Qt's SVG icon engine, which draws the window icon: part of the SVG library's package on 12,
  # a package of its own from 13 on (testing and unstable alike).
  12) svg_plugins=libqt6svg6 ;;
  *) svg_plugins=qt6-svg-plugins ;;
esac
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  [ $# -eq 1 ] && [ -n "${!1:-}" ] || { echo "usage: $0 this_release|stable_releases|svg_plugins" >&2; exit 2; }
  printf '%s\n' "${!1}"
fi
