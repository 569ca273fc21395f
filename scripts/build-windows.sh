#!/usr/bin/env bash
# Cross-builds Consistra for 32-bit Windows: consistra.exe (one static file, no DLLs beside it),
# the tests, and in build-windows/ the two packages: consistra-<version>-win32.zip (the program
# with a README.txt for Windows users and LICENSE.txt) and the installer consistra-<version>-win32-setup.exe
# (NSIS, packaging/windows/consistra.nsi).
#
# Installs the Debian 12 packages it needs (only those missing; through sudo when not root) with
# scripts/install-deps.sh --windows, which adds the i386 architecture for wine32 if need be.
# Static Qt (qtbase: Core, Gui, Widgets, Test) and SQLite are built from Debian's source
# packages once, into a cache outside the checkout keyed by their versions and by a hash of
# the options they are built with (so that changed options make a new cache):
#   ${CONSISTRA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/consistra-windows}/qt-Q-sqlite-S-HASH
# Later runs reuse it. The source packages are fetched through apt with a sources list and
# state folders of this script's own, so the machine's apt set-up is left as it was.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)

qt_version=5.15.8
sqlite_version=3.40.1
triplet=i686-w64-mingw32

# Qt's configure options. Only what the program and its tests use: Core, Gui, Widgets, Test and
# the Windows platform and style plugins, with Qt's own copies of the libraries they need.
# Debian's tarball has no wintab.h, which tablet events on Windows would need. The prefix is a
# neutral name that Qt's library keeps inside it; the build installs it elsewhere.
qt_options=(
    -prefix /qt -opensource -confirm-license
    -xplatform win32-g++ -device-option "CROSS_COMPILE=$triplet-"
    -static -static-runtime -release -nomake examples -nomake tests -no-compile-examples
    -no-opengl -no-dbus -no-icu -no-openssl -no-feature-sql -no-feature-network
    -no-feature-concurrent -no-feature-xml -no-feature-tabletevent
    -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype
)
# The names that the source and build folders take in what the compiler writes (__FILE__ in
# asserts of the bundled libraries), so that no path of the build machine reaches the program.
qt_source_name=/qt-src
qt_build_name=/qt-build
sqlite_source_name=/sqlite-src
sqlite_cflags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA)

options_hash=$(printf '%s\n' "${qt_options[@]}" "$qt_source_name" "$qt_build_name" -- \
    "${sqlite_cflags[@]}" "$sqlite_source_name" | sha256sum | cut -c1-12)
cache_root=${CONSISTRA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/consistra-windows}
cache="$cache_root/qt-$qt_version-sqlite-$sqlite_version-$options_hash"
qt_root="$cache/install"
build="$root/build-windows"
jobs=${CONSISTRA_JOBS:-$(nproc)}
[ "$jobs" -le 8 ] || jobs=8

log() { echo "build-windows: $*"; }

# The machine's own archives as deb-src lines, from one-line lists and deb822 .sources files.
deb_src_lines() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '
            function flush(   i, j, n, m, us, ss, opt) {
                if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no" && uris != "") {
                    opt = (signed != "") ? "[signed-by=" signed "] " : ""
                    n = split(uris, us, /[ \t]+/); m = split(suites, ss, /[ \t]+/)
                    for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
                        if (us[i] != "" && ss[j] != "") print "deb-src " opt us[i] " " ss[j] " " comps
                }
                types = uris = suites = comps = signed = enabled = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            {
                key = tolower($1); sub(/:$/, "", key)
                value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                if (key == "types") types = value
                else if (key == "uris") uris = value
                else if (key == "suites") suites = value
                else if (key == "components") comps = value
                else if (key == "signed-by") signed = value
                else if (key == "enabled") enabled = tolower(value)
            }
            END { flush() }' "$file"
    done
}

# fetch_source <source package> <upstream version> <folder>: downloads the package's upstream
# tarball into <folder> and prints its path.
fetch_source() {
    local package=$1 version=$2 folder=$3 apt="$cache_root/apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$folder"
    deb_src_lines | sort -u > "$apt/sources.list"
    [ -s "$apt/sources.list" ] || { echo "no apt sources found to take deb-src from" >&2; exit 1; }
    local options=(
        -o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root"
    )
    if [ -z "$(find "$apt/lists" -maxdepth 1 -name '*Sources*' -mmin -600 2>/dev/null)" ]; then
        apt-get "${options[@]}" update -qq >&2 || log "apt-get update reported errors" >&2
    fi
    (cd "$folder" && apt-get "${options[@]}" source --download-only -qq "$package" >&2)
    local tarball
    tarball=$(find "$folder" -maxdepth 1 -name "${package}_${version}*.orig.tar.*" ! -name '*.asc' \
        | sort | head -n 1)
    [ -n "$tarball" ] || {
        echo "$package: no upstream tarball of version $version in $folder:" >&2
        ls "$folder" >&2
        exit 1
    }
    echo "$tarball"
}

# unpack <source package> <upstream version> <folder>: the package's source with Debian's
# patches (its fixes, security ones among them) applied; prints the source folder.
unpack() {
    local package=$1 version=$2 folder=$3 downloads="$cache_root/downloads"
    fetch_source "$package" "$version" "$downloads" > /dev/null
    local dsc
    dsc=$(find "$downloads" -maxdepth 1 -name "${package}_${version}*.dsc" | sort | tail -n 1)
    rm -rf "$folder"
    mkdir -p "$(dirname "$folder")"
    dpkg-source -x --no-check "$dsc" "$folder" > /dev/null
    echo "$folder"
}

build_sqlite() {
    local work="$cache/work/sqlite"
    log "SQLite $sqlite_version: amalgamation and static library"
    local source
    source=$(unpack sqlite3 "$sqlite_version" "$work/source")
    mkdir -p "$work/native"
    # The amalgamation is generated on the build machine (needs tclsh), then cross-compiled.
    (cd "$work/native" && "$source/configure" --disable-tcl -q > /dev/null && make -s sqlite3.c > /dev/null)
    grep -q "define SQLITE_VERSION *\"$sqlite_version\"" "$work/native/sqlite3.h" \
        || { echo "SQLite source is not version $sqlite_version" >&2; exit 1; }
    mkdir -p "$cache/sqlite/include" "$cache/sqlite/lib"
    "$triplet-gcc" "${sqlite_cflags[@]}" "-ffile-prefix-map=$work=$sqlite_source_name" \
        -c "$work/native/sqlite3.c" -o "$work/sqlite3.o"
    rm -f "$cache/sqlite/lib/libsqlite3.a"
    "$triplet-ar" rcs "$cache/sqlite/lib/libsqlite3.a" "$work/sqlite3.o"
    cp "$work/native/sqlite3.h" "$work/native/sqlite3ext.h" "$cache/sqlite/include/"
}

build_qt() {
    local work="$cache/work/qt"
    log "Qt $qt_version qtbase: static, for $triplet, with $jobs jobs"
    local source
    source=$(unpack qtbase-opensource-src "$qt_version" "$work/source")
    rm -rf "$work/build" "$qt_root"
    mkdir -p "$work/build"
    local maps="-ffile-prefix-map=$source=$qt_source_name -ffile-prefix-map=$work/build=$qt_build_name"
    (cd "$work/build" && MAKEFLAGS=-j"$jobs" "$source/configure" "${qt_options[@]}" \
        "QMAKE_CFLAGS+=$maps" "QMAKE_CXXFLAGS+=$maps" > "$work/configure.log" 2>&1) \
        || { tail -n 40 "$work/configure.log" >&2; exit 1; }
    # Installed under INSTALL_ROOT: the files land in $qt_root/qt, while Qt names its prefix /qt.
    # Qt's CMake files find everything relative to themselves.
    (cd "$work/build" && make -s -j"$jobs" > "$work/make.log" 2>&1 \
        && make -s install INSTALL_ROOT="$qt_root" >> "$work/make.log" 2>&1) \
        || { tail -n 40 "$work/make.log" >&2; exit 1; }
}

# What is missing, with the package lock waited for (and the i386 architecture for wine32).
"$root/scripts/install-deps.sh" --windows
# Read whole before grep: grep -q stops reading at the match, and the compiler's write into the
# closed pipe would fail the pipeline.
compiler=$("$triplet-g++" -v 2>&1)
if ! grep -q 'Thread model: posix' <<<"$compiler"; then
    echo "$triplet-g++ is not the posix-threads compiler: update-alternatives --config $triplet-g++" >&2
    exit 1
fi

started=$(date +%s)
if [ ! -f "$cache/complete" ]; then
    log "filling the cache $cache"
    mkdir -p "$cache"
    build_sqlite
    build_qt
    rm -rf "$cache/work"
    printf 'qt %s sqlite %s\nqt options: %s\nsqlite flags: %s\n' "$qt_version" "$sqlite_version" \
        "${qt_options[*]}" "${sqlite_cflags[*]}" > "$cache/complete"
    log "cache filled in $(($(date +%s) - started)) s"
fi

version=$(sed -n 's/^project(Consistra VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }

log "cross-building Consistra $version and its tests into $build"
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
    -DQt5_DIR="$qt_root/qt/lib/cmake/Qt5" \
    -DSQLite3_INCLUDE_DIR="$cache/sqlite/include" \
    -DSQLite3_LIBRARY="$cache/sqlite/lib/libsqlite3.a" > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"$jobs" -- -s

exe="$build/src/consistra.exe"
"$root/scripts/check-windows-exe.sh" "$exe"
# Nothing of this machine in the program: Qt's prefix and the compilers' file names are neutral.
texts=$(strings -a "$exe"; strings -a -e l "$exe")
for path in "$root" "$cache_root" "$HOME"; do
    [ "${#path}" -gt 1 ] || continue
    found=$(grep -F "$path" <<<"$texts" | head -n 5 || true)
    [ -z "$found" ] || { printf '%s names %s of the build machine:\n%s\n' "$exe" "$path" "$found" >&2; exit 1; }
done

# README.txt for Windows users, with Windows line ends, so Notepad shows it as written.
readme="$build/README.txt"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$root/docs/README-windows.txt" > "$readme"

# The licence, LICENSE.txt, with Windows line ends too: the installer shows it on a page of
# its own and installs it, and the zip holds it.
license="$build/LICENSE.txt"
sed -e 's/$/\r/' "$root/LICENSE" > "$license"

zip="$build/consistra-$version-win32.zip"
rm -f "$zip"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/consistra-$version"
cp "$exe" "$stage/consistra-$version/consistra.exe"
cp "$readme" "$stage/consistra-$version/README.txt"
cp "$license" "$stage/consistra-$version/LICENSE.txt"
(cd "$stage" && zip -q -r -X "$zip" "consistra-$version")

setup="$build/consistra-$version-win32-setup.exe"
rm -f "$setup"
copyright=$(sed -n '/name="label_2"/,/<\/widget>/s/.*<string>\(.*\)<\/string>.*/\1/p' \
    "$root/src/window/aboutdialog.ui")
makensis -V2 -NOCD -DVERSION="$version" -DEXE="$exe" -DREADME="$readme" -DLICENSE="$license" \
    -DCOPYRIGHT="$copyright" \
    -DICON="$root/src/icons/consistra.ico" -DOUTFILE="$setup" \
    "$root/packaging/windows/consistra.nsi" > "$build/makensis.log" 2>&1 \
    || { cat "$build/makensis.log" >&2; exit 1; }
log "consistra.exe $(du -k "$exe" | cut -f1) KiB, $zip $(du -k "$zip" | cut -f1) KiB," \
    "$setup $(du -k "$setup" | cut -f1) KiB, in $(($(date +%s) - started)) s"
