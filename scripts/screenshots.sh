#!/usr/bin/env bash
# Remakes the screenshots in docs/ under Xvfb, from the build folder (where flags/ stands).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
cmake --build "$build" --target screenshots flag_pictures
cd "$build"
# The quizzes it plays go into a learning record of its own, not the user's.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$data" ./screenshots "$top/docs"
ls -l "$top/docs"
