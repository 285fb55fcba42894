#!/usr/bin/env bash
# Builds libjpeg from Debian's own source package, instrumented for the fuzzer, and installs it
# with libjpeg's own CMake install step into DIR/install (a static library and its headers). The
# fuzz target links it so that libFuzzer's coverage reaches into the decoder; the program itself
# keeps the system's library.
#   fuzz-libjpeg.sh DIR
#   VELORA_LIBJPEG_SRC=SRCDIR fuzz-libjpeg.sh DIR   build that source tree instead of fetching one
# The source is fetched through a private apt configuration whose deb-src entries are derived from
# the machine's own apt sources, so the system's configuration stays as it is. A finished build is
# kept and reused; only a finished build leaves DIR/install/.done.
# Where the archive serves no source package of libjpeg-turbo (or not its files), the script
# warns, leaves that warning in DIR/system-libjpeg and ends well: the fuzz target then links the
# system's library. A source that was fetched (or given) but does not configure, build or install
# is an error.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
[ -f "$dir/install/.done" ] && exit 0
me=fuzz-libjpeg.sh

apt="$dir/apt"
rm -rf "$apt" "$dir/src" "$dir/build" "$dir/install" "$dir/system-libjpeg" "$dir/fetch.log" "$dir/build.log"
if [ -n "${VELORA_LIBJPEG_SRC:-}" ]; then
  srcdir=$(cd "$VELORA_LIBJPEG_SRC" && pwd)
  echo "$me: libjpeg from $srcdir (VELORA_LIBJPEG_SRC)"
else
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/src"
  : >"$apt/sources.list"
  # One-line entries: every "deb" line becomes a "deb-src" line.
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' /etc/apt/sources.list >>"$apt/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$apt/sources.list"
  done
  # deb822 entries: a stanza's binary type becomes the source type, everything else stays (so a
  # testing root's Check-Valid-Until goes along with its entry).
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*$/Types: deb-src/I' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  aptopts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
           -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1
           -o APT::Sandbox::User=root)
  # A source without a deb-src counterpart only warns; the package itself must be found below.
  apt-get "${aptopts[@]}" -qq update || true
  # Where the archive does not serve the source (a mirror that carries binary packages only, or
  # one whose index lists a source whose files it does not hold), the fuzz target falls back to
  # the system's library: the fuzzer still runs, its coverage ends at the loader, and the next run
  # tries again. Only there: a source that is served but cannot be fetched, unpacked or built is
  # a fault to see, not to step around.
  nosource() { # WHY
    local msg="$me: WARNING: $1; the fuzz target links the system's uninstrumented libjpeg"
    echo "$msg" >&2
    echo "$msg" >"$dir/system-libjpeg"
    exit 0
  }
  apt-cache "${aptopts[@]}" showsrc libjpeg-turbo 2>/dev/null | grep -q '^Package: libjpeg-turbo$' ||
    nosource "the archive serves no source package of libjpeg-turbo"
  if ! (cd "$dir/src" && apt-get "${aptopts[@]}" -q source libjpeg-turbo) >"$dir/fetch.log" 2>&1; then
    cat "$dir/fetch.log" >&2
    # apt says "404  Not Found" for a file the archive does not have.
    grep -q '404 *Not Found' "$dir/fetch.log" &&
      nosource "the archive lists libjpeg-turbo's source but does not serve its files"
    echo "$me: libjpeg-turbo's source could not be fetched or unpacked (above)" >&2
    exit 1
  fi
  srcdir=$(find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo*' | head -n1)
  [ -n "$srcdir" ] || { echo "$me: no libjpeg-turbo source unpacked" >&2; exit 1; }
fi

log=$dir/build.log
step() { # WHAT COMMAND...: runs a step into the log; on failure, says which step, with the log's end
  local what=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "$me: libjpeg from $srcdir failed to $what (whole log: $log)" >&2
    exit 1
  fi
}

# Coverage and AddressSanitizer for the decoder; the SIMD routines are assembly that no compiler
# instruments, so the C versions are built instead. Static, so that nothing at run time can pick
# the system's library in its place. The install folders are absolute: 2.1 takes relative ones
# against the working folder, not the prefix.
flags="-g -O1 -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"
step configure cmake -S "$srcdir" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
  -DCMAKE_C_FLAGS_RELEASE="$flags" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_SIMD=OFF -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON -DCMAKE_INSTALL_PREFIX="$dir/install" \
  -DCMAKE_INSTALL_LIBDIR="$dir/install/lib" -DCMAKE_INSTALL_INCLUDEDIR="$dir/install/include" \
  -DCMAKE_POLICY_VERSION_MINIMUM=3.5
# From 3.0 on, libjpeg's install rules come in components, and the library and its headers (with
# the jconfig.h of this build) are the "lib" and "include" ones. 2.1 has none: its one install
# step also takes the programs, so everything is built there.
if grep -q 'CMAKE_INSTALL_COMPONENT STREQUAL "include"' "$dir/build/cmake_install.cmake"; then
  step build cmake --build "$dir/build" -j"${JOBS:-2}" --target jpeg-static
  step install cmake --install "$dir/build" --component lib
  step install cmake --install "$dir/build" --component include
else
  step build cmake --build "$dir/build" -j"${JOBS:-2}"
  step install cmake --install "$dir/build"
fi
for f in lib/libjpeg.a include/jpeglib.h include/jconfig.h include/jmorecfg.h include/jerror.h; do
  [ -f "$dir/install/$f" ] || { echo "$me: libjpeg's install step left no $f in $dir/install" >&2; exit 1; }
done
touch "$dir/install/.done"
