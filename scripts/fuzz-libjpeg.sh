#!/usr/bin/env bash
# Builds libjpeg from Debian's own source package, instrumented for the fuzzer, into DIR (a static
# library and its headers in DIR/install). The fuzz target links it so that libFuzzer's coverage
# reaches into the decoder; the program itself keeps the system's library.
#   fuzz-libjpeg.sh DIR
# The source is fetched through a private apt configuration whose deb-src entries are derived from
# the machine's own apt sources, so the system's configuration stays as it is. A finished build is
# kept and reused. Only a finished build leaves DIR/install/.done.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
[ -f "$dir/install/.done" ] && exit 0

apt="$dir/apt"
rm -rf "$apt" "$dir/src" "$dir/build" "$dir/install"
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
# deb822 entries: a stanza's binary type becomes the source type, everything else stays.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*$/Types: deb-src/I' "$f" >"$apt/sources.list.d/$(basename "$f")"
done
aptopts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
         -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1
         -o APT::Sandbox::User=root)
# A source without a deb-src counterpart only warns; the package itself must be found below.
apt-get "${aptopts[@]}" -qq update || true
# Where the archive does not serve the source (a mirror that carries binary packages only), the
# fuzz target falls back to the system's library: the fuzzer still runs, its coverage ends at the
# loader, and the next run tries again.
if ! (cd "$dir/src" && apt-get "${aptopts[@]}" -qq source libjpeg-turbo); then
  echo "fuzz-libjpeg.sh: WARNING: Debian's source of libjpeg-turbo cannot be fetched;" \
       "the fuzz target links the system's uninstrumented libjpeg" >&2
  exit 0
fi
srcdir=$(find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo*' | head -n1)
[ -n "$srcdir" ] || { echo "fuzz-libjpeg.sh: no libjpeg-turbo source unpacked" >&2; exit 1; }

# Coverage and AddressSanitizer for the decoder; the SIMD routines are assembly that no compiler
# instruments, so the C versions are built instead. Static, so that nothing at run time can pick
# the system's library in its place.
flags="-g -O1 -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"
cmake -S "$srcdir" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
  -DCMAKE_C_FLAGS_RELEASE="$flags" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_SIMD=OFF -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON -DCMAKE_INSTALL_PREFIX="$dir/install" \
  -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_POLICY_VERSION_MINIMUM=3.5 >/dev/null
cmake --build "$dir/build" -j"${JOBS:-2}" --target jpeg-static >/dev/null
mkdir -p "$dir/install/lib" "$dir/install/include"
cp "$dir/build/libjpeg.a" "$dir/install/lib/"
cp "$srcdir/jpeglib.h" "$srcdir/jmorecfg.h" "$srcdir/jerror.h" "$dir/build/jconfig.h" "$dir/install/include/"
touch "$dir/install/.done"
