#!/usr/bin/env bash
# Installs a build folder into a scratch DESTDIR (nothing outside it is touched) and checks the tree.
#   check-install.sh CMAKE BUILD_DIR SCRATCH PREFIX APP_ID ICON_NAME VERSION SIZE...
set -eu
cmake=$1 build=$2 scratch=$3
shift 3
rm -rf "$scratch"
DESTDIR=$scratch "$cmake" --install "$build" >/dev/null
exec bash "$(dirname "$0")/check-tree.sh" "$scratch" "$@"
