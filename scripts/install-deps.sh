#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Consistra need, and
# only those that are missing. Uses sudo when not run as root.
#   scripts/install-deps.sh             to build, run and test it (and to make the Debian package)
#   scripts/install-deps.sh --run-only  to build and run it
#   scripts/install-deps.sh --windows   to cross-build it for Windows and test it under wine
#                                       (scripts/build-windows.sh): wine's 32-bit part is an
#                                       i386 package, so this adds the i386 architecture to
#                                       dpkg when wine32 is missing, and takes it away again
#                                       when the install then fails
#
# While another program holds apt's or dpkg's lock (automatic updates on a desktop, another
# install), it says who holds it and waits, up to CONSISTRA_LOCK_TIMEOUT seconds (default
# 1800), instead of failing.
set -euo pipefail

packages=(
  cmake make g++ qtbase5-dev libsqlite3-dev
  # tests: the sqlite3 shell, a real X server for the end-to-end test, screenshots,
  # desktop entry check, read-only files as root, fuzzing and formatting
  sqlite3 xvfb xdotool x11-utils imagemagick fonts-dejavu-core desktop-file-utils
  e2fsprogs util-linux clang libclang-rt-14-dev clang-format
  # the printed inventory read back (pdftotext) and looked at (pdftoppm)
  poppler-utils
  # benchmarks
  libbenchmark-dev strace
  # the Debian package: dpkg-shlibdeps, the file type of a catalogue as desktops see it, and
  # Debian's and AppStream's own checks of the package
  dpkg-dev shared-mime-info libglib2.0-bin lintian appstream
)
foreign=''
case "${1:-}" in
  --run-only) packages=(cmake make g++ qtbase5-dev libsqlite3-dev) ;;
  --windows)
    packages=(
      cmake make g++ perl dpkg-dev tcl zip xauth xvfb xdotool x11-utils sqlite3 xz-utils
      g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
      wine wine32:i386 nsis fonts-liberation2
    )
    foreign=i386
    ;;
  '') ;;
  *)
    echo "Usage: $0 [--run-only | --windows]" >&2
    exit 2
    ;;
esac
lock_timeout=${CONSISTRA_LOCK_TIMEOUT:-1800}

# Where apt keeps its state and dpkg its database, as apt is configured.
status='' lists='' archives=''
eval "$(apt-config shell status Dir::State::status/f lists Dir::State::lists/d \
  archives Dir::Cache::archives/d)"
admindir=$(dirname "$status")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query --admindir="$admindir" -W -f='${Status}' "$package" 2>/dev/null \
    | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The programs that hold one of the locks apt-get takes, one "name (process N)" a line; none
# when all are free. Locks are matched by device and inode, which lslocks shows even for
# other users' processes.
lock_holders()
{
  local file keys=()
  for file in "$admindir/lock-frontend" "$admindir/lock" "${lists%/}/lock" "${archives%/}/lock"; do
    [ -e "$file" ] && keys+=("$(stat -L -c '%Hd:%Ld %i' "$file")")
  done
  [ ${#keys[@]} -eq 0 ] && return 0
  lslocks --noheadings --raw --output COMMAND,PID,MAJ:MIN,INODE 2>/dev/null \
    | while read -r command pid device inode; do
      for key in "${keys[@]}"; do
        if [ "$device $inode" = "$key" ]; then
          echo "$command (process $pid)"
        fi
      done
    done | sort -u
}

# Returns once no program holds a lock, saying who holds it while it waits; gives up after
# lock_timeout seconds.
waited=0
wait_for_lock()
{
  local holders said=""
  while holders=$(lock_holders) && [ -n "$holders" ]; do
    if [ "$waited" -ge "$lock_timeout" ]; then
      echo "Gave up after ${lock_timeout}s waiting for the package lock, still held by" \
        "${holders//$'\n'/, }" >&2
      exit 1
    fi
    if [ "$holders" != "$said" ] || [ $((waited % 30)) -eq 0 ]; then
      echo "Waiting for the package lock, held by ${holders//$'\n'/, } (${waited}s so far)" >&2
      said=$holders
    fi
    sleep 1
    waited=$((waited + 1))
  done
}

# apt-get once the locks are free. dpkg's lock it waits for itself (DPkg::Lock::Timeout); the
# package lists' lock it does not, so when another program took a lock between the look and
# apt-get's own, apt-get runs again.
apt_get()
{
  local errors result
  errors=$(mktemp)
  while :; do
    wait_for_lock
    result=0
    # Its errors go to the terminal as they come and into a file to look at.
    {
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout="$lock_timeout" "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2
    } 3>&1 || result=$?
    if [ $result -ne 0 ] && grep -q -e 'Could not get lock' -e 'Unable to lock' "$errors" \
      && [ "$waited" -lt "$lock_timeout" ]; then
      echo "Another program took the package lock first; waiting for it" >&2
      sleep 1
      waited=$((waited + 1))
      continue
    fi
    rm -f "$errors"
    return $result
  done
}

added=''
if [ -n "$foreign" ] \
  && ! grep -qx "$foreign" <<<"$(dpkg --admindir="$admindir" --print-foreign-architectures)"; then
  wait_for_lock
  echo "Adding the $foreign architecture to dpkg, for wine's 32-bit part" \
    "(undo: dpkg --remove-architecture $foreign, once no $foreign package is left)" >&2
  "${sudo[@]}" dpkg --add-architecture "$foreign"
  added=$foreign
fi
# An architecture added for an install that then failed is taken away again, if nothing of
# it got installed: the machine is left as it was.
undo_architecture()
{
  [ -n "$added" ] || return 0
  local installed
  installed=$(dpkg-query --admindir="$admindir" -W -f='${Package}:${Architecture}\n' 2>/dev/null || true)
  if ! grep -q ":$added\$" <<<"$installed"; then
    echo "Taking the $added architecture away again" >&2
    "${sudo[@]}" dpkg --remove-architecture "$added" || true
  fi
}
trap undo_architecture ERR

echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
trap - ERR
