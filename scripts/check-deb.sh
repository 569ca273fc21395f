#!/usr/bin/env bash
# Builds the Debian package consistra_<version>_<arch>.deb (Release, with CPack, in build-deb/)
# and checks it without installing it:
#   - its control fields, and its Depends against the libraries the program loads: each one's
#     package is named, with the version its symbols need, and nothing else is;
#   - it holds exactly what `cmake --install` lays out (which check-install.sh checks), under
#     /usr, owned by root, the desktop entry and the icons byte for byte;
#   - unpacked with dpkg-deb -x into a temporary folder, the program started from there on an
#     Xvfb display of its own with a catalogue, as "Open with" starts it, shows its window and
#     opens that file;
#   - a catalogue file, named .db or .sqlite, is of a type that the desktop entry lists, as
#     shared-mime-info tells it by its content;
#   - lintian (its default profile, no overrides) finds no error and no warning, and
#     appstreamcli validates the AppStream entry, which names the desktop entry.
#   scripts/check-deb.sh [build dir]      (default: build-deb/; CONSISTRA_JOBS: parallel jobs)
# Installs what is missing first (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-deb}
"$root/scripts/install-deps.sh"

# shellcheck source-path=SCRIPTDIR source=../tests/e2e/xdriver.sh
source "$root/tests/e2e/xdriver.sh"
xdriver_require Xvfb xdotool xprop sqlite3 dpkg-deb dpkg-shlibdeps gio lintian appstreamcli

version=$(sed -n 's/^project(Consistra VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }
arch=$(dpkg --print-architecture)
deb=$build/consistra_${version}_$arch.deb

tmp=$(mktemp -d "${TMPDIR:-/tmp}/consistra-deb.XXXXXX")
finish()
{
    xdriver_stop
    rm -rf "$tmp"
}
trap finish EXIT
fail()
{
    echo "check-deb: FAILED: $*" >&2
    exit 1
}

step "build the package"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCONSISTRA_TESTS=OFF >"$tmp/configure.log" \
    || { cat "$tmp/configure.log" >&2; exit 1; }
cmake --build "$build" --target consistra -j"${CONSISTRA_JOBS:-$(nproc)}"
rm -f "$deb"
(cd "$build" && cpack -G DEB) >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; exit 1; }
[ -f "$deb" ] || fail "cpack made no $deb: $(cat "$tmp/cpack.log")"

step "the control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = consistra ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$version" ] || fail "Version is \"$(field Version)\", not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is \"$(field Architecture)\""
grep -q '^[^<>]\+ <[^@<>]\+@[^@<>]\+>$' <<<"$(field Maintainer)" \
    || fail "Maintainer \"$(field Maintainer)\" is not a name and an address"
[ -n "$(field Description)" ] || fail "no Description"
info=$(dpkg-deb -I "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
[ -n "$depends" ] || fail "dpkg-deb -I shows no Depends: $info"
echo "Depends: $depends"

step "unpack"
unpacked=$tmp/unpacked
dpkg-deb -x "$deb" "$unpacked"
app=$unpacked/usr/bin/consistra
[ -x "$app" ] || fail "no executable usr/bin/consistra in the package"

step "the dependencies"
# The packages that hold the libraries the program needs, as the dynamic linker finds them.
needed=$(objdump -p "$app" | awk '$1 == "NEEDED" { print $2 }')
[ -n "$needed" ] || fail "the program needs no shared library: not a dynamic program?"
resolved=$(ldd "$app")
! grep -q 'not found' <<<"$resolved" || fail "libraries not found: $resolved"
# The package that holds a file, by the name given or the one it leads to (with /usr merged,
# dpkg may know a library under /lib).
owner_of()
{
    local name
    for name in "$1" "$(realpath "$1")" "$(realpath "$1" | sed 's|^/usr/|/|')"; do
        dpkg -S "$name" 2>/dev/null | head -n 1 | cut -d: -f1 | grep . && return 0
    done
    return 1
}
wanted=()
for library in $needed; do
    path=$(awk -v name="$library" '$1 == name && $2 == "=>" { print $3 }' <<<"$resolved")
    # The dynamic linker itself (needed once the program uses thread-local storage) is
    # listed by its path alone.
    [ -n "$path" ] || path=$(awk -v name="$library" '$1 ~ "/" name "$" { print $1 }' <<<"$resolved")
    [ -n "$path" ] || fail "ldd does not resolve $library"
    owner=$(owner_of "$path") || fail "no package holds $path"
    wanted+=("$owner")
done
# Depends as one alternative group a line: "name (>= version) | name ...".
groups=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//')
# group_of PACKAGE: the group in which PACKAGE is one of the alternatives.
group_of()
{
    awk -v package="$1" '{
        n = split($0, alternatives, /[ ]*[|][ ]*/)
        for (i = 1; i <= n; i++) { split(alternatives[i], words, " "); if (words[1] == package) { print; exit } }
    }' <<<"$groups"
}
firsts=$(awk '{ print $1 }' <<<"$groups" | sort -u)
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    group=$(group_of "$package")
    [ -n "$group" ] || fail "Depends lacks $package, which holds a library the program needs"
    grep -qF "$package (>= " <<<"$group" \
        || fail "Depends names $package without the version its symbols need: $group"
done
extra=$(comm -23 <(echo "$firsts") <(printf '%s\n' "${wanted[@]}" | sort -u))
[ -z "$extra" ] || fail "Depends names packages the program does not load: $extra"
# The window needs Qt's X11 platform plugin, which the program does not link.
plugin=$(owner_of "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt5/plugins/platforms/libqxcb.so") \
    || fail "no package holds Qt's xcb platform plugin"
[ -n "$(group_of "$plugin")" ] || fail "Depends lacks $plugin, Qt's X11 platform plugin"

step "the contents"
# What cmake --install lays out, under /usr: the same names, and the same bytes but for the
# program, which the package holds stripped.
cmake --install "$build" --prefix "$tmp/install/usr" >/dev/null
listing() { (cd "$1" && find . -mindepth 1 | sort); }
[ "$(listing "$unpacked")" = "$(listing "$tmp/install")" ] \
    || fail "the package holds other files than the install: $(diff <(listing "$tmp/install") <(listing "$unpacked") || true)"
while read -r file; do
    [ "$file" = ./usr/bin/consistra ] && continue
    cmp -s "$unpacked/$file" "$tmp/install/$file" || fail "$file is not the one installed"
done < <(cd "$unpacked" && find . -type f)
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "files not owned by root: $owners"
modes=$(dpkg-deb -c "$deb" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--)$/ && $6 != "./usr/bin/consistra"')
[ -z "$modes" ] || fail "files with other modes than 755 folders and 644 files: $modes"
! readelf -S "$app" | grep -qF .symtab || fail "the program is not stripped"

step "lintian"
# Errors and warnings fail; its informational tags are shown but do not.
lintian --no-cfg --no-override --fail-on error,warning --display-info "$deb" \
    || fail "lintian has errors or warnings on $(basename "$deb")"

step "the AppStream entry"
metainfo=$(find "$unpacked/usr/share/metainfo" -name '*.metainfo.xml' 2>/dev/null)
[ "$(wc -w <<<"$metainfo")" -eq 1 ] || fail "not one AppStream entry in usr/share/metainfo: $metainfo"
# The screenshot's address is not fetched: the check needs no network.
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli refuses $metainfo"
grep -qF '<launchable type="desktop-id">consistra.desktop</launchable>' "$metainfo" \
    || fail "the AppStream entry does not name the desktop entry consistra.desktop"
grep -qF "<release version=\"$version\"" "$metainfo" \
    || fail "the AppStream entry has no release $version"
grep -q '<screenshot' "$metainfo" || fail "the AppStream entry has no screenshot"
grep -q '<description>' "$metainfo" || fail "the AppStream entry has no description"

step "the file type of a catalogue"
entry=$unpacked/usr/share/applications/consistra.desktop
types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d')
mkdir -p "$tmp/work"
catalogue=$tmp/work/catalogue.db
sqlite3 -batch -bail "$catalogue" "CREATE TABLE \"Trains\" (train_id INTEGER PRIMARY KEY NOT NULL,
    Reporting_Mark TEXT, Road_Num INTEGER, Type TEXT, Cost INTEGER, Notes TEXT);
    INSERT INTO Trains VALUES (1, 'CP', 4012, 'Boxcar', 45, NULL);"
cp "$catalogue" "$tmp/work/catalogue.sqlite"
for file in "$catalogue" "$tmp/work/catalogue.sqlite"; do
    type=$(gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
    grep -qxF "$type" <<<"$types" \
        || fail "$(basename "$file") is of type \"$type\", which the desktop entry does not list"
done

step "start the unpacked program with a catalogue, as Open with does"
xdriver_clean_environment "$tmp/home"
xdriver_start_x 1024x768 "$tmp"
(cd "$tmp/work" && exec "$app" "$catalogue") >"$tmp/consistra.log" 2>&1 &
APP_PID=$!
# The started process's own visible window (by _NET_WM_PID), whatever else the display shows.
program_window() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n 1 | grep .; }
wait_for "the program's window" program_window >/dev/null
window=$(program_window)
title=$(xdotool getwindowname "$window")
grep -q Consistra <<<"$title" || fail "the program's window is titled \"$title\""
[ "$(realpath "/proc/$APP_PID/exe")" = "$(realpath "$app")" ] \
    || fail "the process runs $(realpath "/proc/$APP_PID/exe"), not the unpacked program"
opened()
{
    local fd
    for fd in /proc/"$APP_PID"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$catalogue" ] && return 0
    done
    return 1
}
wait_for "the program to open $catalogue" opened
echo "check-deb: $(basename "$deb") $(du -k "$deb" | cut -f1) KiB: control, Depends, contents, file type and window OK"
