#!/usr/bin/env bash
# Runs a command on this source tree inside a fresh minimal Debian root of the given release, as
# a new user of that release would: the tree is copied in, the command runs there as root.
#   scripts/in-debian.sh 13 make test
#   scripts/in-debian.sh 12 make run
#   scripts/in-debian.sh testing make test
# The packages come from the same Debian archive this machine's apt already uses. Downloaded
# packages are kept in VELORA_DEBIAN_CACHE (default /var/cache/velora-debian) for the next run; a
# missing or stale cache only means downloading again. VELORA_DEBIAN_ROOT=DIR keeps the root in
# DIR (made there if missing, reused otherwise) instead of a fresh one that is removed afterwards.
# VELORA_DEBIAN_WITH="FILE..." copies those files into /srv/with/ of the root (a package built
# elsewhere, say). CI and JOBS are passed on into the root, the rest of the environment is not.
# Needs root: debootstrap, chroot and mount.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 12|13|testing COMMAND..." >&2; exit 2; }
release=$1
shift
here=$(dirname "$0")
. "$here/release-names.sh"
case "$release" in
  testing) ;;
  *) suite=$(release_codename "$release") ||
       { echo "$0: Debian $release is not one of $stable_releases, testing" >&2; exit 2; } ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "$0: must run as root (debootstrap, chroot, mount)" >&2; exit 2; }
src=$(cd "$here/.." && pwd)
started=$SECONDS
say() { printf 'in-debian %s: %s (%d s)\n' "$release" "$*" $((SECONDS - started)); }

if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# The archive this machine installs from: the URI of the apt source that carries this machine's
# own release (and the one carrying its -security suite), from one-line or deb822 sources.
# release-names.sh has read /etc/os-release.
host_suite=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
apt_uris() { # SUITE: the URIs of the "deb" sources that list SUITE
  local want=$1 f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v s="$want" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                        if ($(i + 1) == s) print $i }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Stanzas are separated by empty lines; a field's value may go on over indented lines.
    awk -v s="$want" 'function flush() { if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " s " ")) print uris
                                         types = suites = uris = ""; key = "" }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { v = $0; sub(/^[ \t]+/, "", v); if (key == "types") types = types " " v
                 else if (key == "uris") uris = uris " " v; else if (key == "suites") suites = suites " " v; next }
      { key = tolower($1); sub(/:$/, "", key); v = $0; sub(/^[^:]*:[ \t]*/, "", v)
        if (key == "types") types = v; else if (key == "uris") uris = v; else if (key == "suites") suites = v }
      END { flush() }' "$f" | tr ' ' '\n' | sed '/^$/d'
  done
}
mirror=$(apt_uris "$host_suite" | head -n1)
security=$(apt_uris "$host_suite-security" | head -n1)
[ -n "$mirror" ] || { echo "$0: no apt source for $host_suite in this machine's apt configuration" >&2; exit 1; }
mirror=${mirror%/}
security=${security%/}

# The keys debootstrap checks the release against, and apt in the root after it (debootstrap
# installs the release's own keyring there).
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
meta=$(mktemp -d)
trap 'rm -rf "$meta"' EXIT
fetch() { # URL FILE: whether the archive serves URL
  /usr/lib/apt/apt-helper download-file "$1" "$2" >/dev/null 2>&1
}
if [ "$release" = testing ]; then
  # Testing's codename, from the archive itself: after the next release "testing" names the one
  # after it, and this goes on meaning testing. The file is checked against this machine's keys
  # first, as debootstrap will check it; a key the machine lacks is said so here, plainly.
  fetch "$mirror/dists/testing/InRelease" "$meta/InRelease" ||
    { echo "$0: $mirror serves no dists/testing/InRelease" >&2; exit 1; }
  if ! gpgv --keyring "$keyring" "$meta/InRelease" >"$meta/gpgv.log" 2>&1; then
    cat "$meta/gpgv.log" >&2
    echo "$0: testing's Release file at $mirror is not signed by a key in $keyring;" \
         "a newer debian-archive-keyring on this machine would have it (signatures are never skipped)" >&2
    exit 1
  fi
  suite=$(sed -n 's/^Codename: *//p' "$meta/InRelease" | head -n1)
  archive_date=$(sed -n 's/^Date: *//p' "$meta/InRelease" | head -n1)
  [ -n "$suite" ] || { echo "$0: no Codename in testing's Release file at $mirror" >&2; exit 1; }
  say "testing is $suite; testing as of $archive_date"
fi

cache=${VELORA_DEBIAN_CACHE:-/var/cache/velora-debian}/$suite
mkdir -p "$cache/debootstrap" "$cache/apt/partial"

if [ -n "${VELORA_DEBIAN_ROOT:-}" ]; then
  root=$VELORA_DEBIAN_ROOT
  keep=1
else
  root=$(mktemp -d /var/tmp/velora-debian-$release.XXXXXX)
  # It is the root's / : readable by all, as the system's own is (apt's sandbox user and tests
  # that go on as nobody walk it).
  chmod 755 "$root"
  keep=""
fi

mounted=()
cleanup() {
  local rc=$? pid link m i
  set +e
  rm -rf "$meta"
  # Whatever the command left running in the root (daemons of the tests) goes first, or the
  # mounts it holds would stay busy.
  for sig in TERM KILL; do
    for pid in /proc/[0-9]*; do
      link=$(readlink "$pid/root" 2>/dev/null) || continue
      case "$link" in "$root"|"$root"/*) kill -s $sig "${pid#/proc/}" 2>/dev/null ;; esac
    done
    [ $sig = TERM ] && sleep 1
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    m=${mounted[i]}
    umount "$m" 2>/dev/null || umount -l "$m" || echo "in-debian: could not unmount $m" >&2
  done
  if findmnt -rn -o TARGET | grep -q "^$root\(/\|$\)"; then
    echo "in-debian: still mounted below $root, not removing it:" >&2
    findmnt -rn -o TARGET | grep "^$root\(/\|$\)" >&2
    rc=1
  elif [ -z "$keep" ]; then
    rm -rf --one-file-system "$root"
  fi
  say "done, exit status $rc"
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
# Long steps run in the background and are waited for: bash runs a trap only once the foreground
# command has ended, but it breaks off a wait at once.
waited() { "$@" & wait $!; }

if [ ! -x "$root/bin/bash" ]; then
  say "debootstrap $suite from $mirror"
  # Testing's codename is new to this machine's debootstrap once it is named (Debian 12's has no
  # forky); testing is made as unstable is, so unstable's script serves for it.
  script=()
  [ "$release" = testing ] && script=(/usr/share/debootstrap/scripts/sid)
  # debootstrap does not lock its cache: a second run of the same release at the same time would
  # read packages the first is still writing. It waits its turn; the lock goes with the step.
  exec {boot_lock}>"$cache/debootstrap/.in-debian.lock"
  flock -n "$boot_lock" || { say "waiting for another run's debootstrap of $suite"; waited flock "$boot_lock"; }
  waited debootstrap --variant=minbase --keyring="$keyring" --cache-dir="$cache/debootstrap" \
    "$suite" "$root" "$mirror" "${script[@]}" \
    >"$root.debootstrap.log" 2>&1 || { tail -n 30 "$root.debootstrap.log" >&2; exit 1; }
  exec {boot_lock}>&-
  rm -f "$root.debootstrap.log"
fi

# The release's own suites, from the same archive: those of them it carries (a release may have
# no -updates yet, say). Testing's Release files are valid for a week only, and the archive a
# machine installs from may be a snapshot older than that, which apt then refuses as expired (a
# stable release's main Release file carries no such limit). So for testing's entries alone,
# never root-wide, apt does not check that date; it still checks the signatures.
stanza() { # URI SUITE
  printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$1" "$2"
  [ "$release" = testing ] && printf 'Check-Valid-Until: no\n'
  printf '\n'
}
{
  stanza "$mirror" "$suite"
  ! fetch "$mirror/dists/$suite-updates/InRelease" "$meta/updates" || stanza "$mirror" "$suite-updates"
  [ -z "$security" ] || ! fetch "$security/dists/$suite-security/InRelease" "$meta/security" ||
    stanza "$security" "$suite-security"
} >"$root/etc/apt/sources.list.d/debian.sources"
rm -rf "$meta"
rm -f "$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
cp /etc/hosts "$root/etc/hosts"

bind() { # SOURCE TARGET [OPTIONS...]
  local src=$1 dst=$root$2
  shift 2
  mkdir -p "$dst"
  mount "$@" "$src" "$dst"
  mounted+=("$dst")
}
bind proc /proc -t proc
bind sysfs /sys -t sysfs -o ro
bind /dev /dev --bind
bind devpts /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=0620
bind tmpfs /dev/shm -t tmpfs -o mode=1777
bind tmpfs /tmp -t tmpfs -o mode=1777
# apt locks its archive folder: a second run of the same release at the same time downloads into
# its own root instead of sharing the cache.
exec {cache_lock}>"$cache/apt/.in-debian.lock"
if flock -n "$cache_lock"; then
  bind "$cache/apt" /var/cache/apt/archives --bind
else
  say "the package cache is in use by another run: downloading afresh"
fi

# The tree as it is checked out, with uncommitted changes but without build folders; a kept
# root keeps its own build folders, so that building there again is incremental.
mkdir -p "$root/srv/velora"
find "$root/srv/velora" -mindepth 1 -maxdepth 1 ! -name build ! -name 'build-*' -exec rm -rf {} +
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
     tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$root/srv/velora"
else
  tar -C "$src" --exclude='./build' --exclude='./build-*' -cf - . | tar -xf - -C "$root/srv/velora"
fi
rm -rf "$root/srv/with"
if [ -n "${VELORA_DEBIAN_WITH:-}" ]; then
  mkdir -p "$root/srv/with"
  for f in $VELORA_DEBIAN_WITH; do cp "$f" "$root/srv/with/"; done
fi
# Some tests drop to the user nobody, who must still read the tree.
chmod -R a+rX "$root/srv/velora"

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    ${CI:+CI="$CI"} ${JOBS:+JOBS="$JOBS"} \
    /bin/bash -c 'cd /srv/velora && exec "$@"' in-debian "$@"
}
# make itself is what the README's commands are typed into.
say "apt-get update, make"
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends make >/dev/null
say "Debian $(cat "$root/etc/debian_version"): $*"
waited in_root "$@"
