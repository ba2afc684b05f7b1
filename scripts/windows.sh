#!/usr/bin/env bash
# The Windows x64 program, made on Debian with MinGW-w64 (posix threads):
#
#   bash scripts/windows.sh [qt|build|deploy|package|units|all|test|bench]
#
#   qt      finds or makes the Qt for Windows: $TICKORA_WINDOWS_QT (a prefix
#           or a .tar.xz of one), else the copy cached in
#           ~/.cache/tickora/qt-6.4.2-mingw-w64, else builds it there from
#           Debian's qt6-base source package (20-30 minutes on 2 cores)
#   build   cross-builds the widget and its tests into build-windows/
#   deploy  lays out the folder a Windows user gets in build-windows/deploy
#   package makes the setup program and the zip of that folder:
#           dist/orvi-tickora-<version>-windows-x64-setup.exe and
#           dist/orvi-tickora-<version>-windows-x64.zip (the version is
#           the project's, from CMake)
#   units   runs the unit tests that need no window under Wine (ctest -L
#           wine_units in build-windows, $JOBS at a time; after build)
#   all     (the default) all of these
#   test    runs the Windows tests under Wine 8 and Xvfb (after `all`); the
#           end-to-end ones use the Linux sample service of the build in
#           $TICKORA_HOST_BUILD (build/ by default)
#   bench   times the start to the first frame under Wine against a bare Qt
#           window (bench/wine_startup.sh; after all)
#
# Installs the Debian packages it needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

qt_version=6.4.2
qt_name=qt-$qt_version-mingw-w64
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tickora
build_dir=${TICKORA_WINDOWS_BUILD_DIR:-$root/build-windows}
deploy_dir=$build_dir/deploy
jobs=${JOBS:-$(nproc)}
toolchain=$root/packaging/windows/mingw-w64-x86_64.cmake

say() { printf '== %s\n' "$*"; }

install_packages() {
    bash scripts/lib/install-deps.sh g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
        qt6-translations-l10n "$@"
}

# The Qt prefix on stdout, making or unpacking it when needed.
find_qt() {
    local given=${TICKORA_WINDOWS_QT:-}
    if [[ -n $given ]]; then
        if [[ -d $given ]]; then
            (cd "$given" && pwd)
            return
        fi
        [[ -f $given ]] || { echo "TICKORA_WINDOWS_QT=$given does not exist" >&2; exit 2; }
        # A packed copy is unpacked once per content.
        local sum dest
        sum=$(sha256sum "$given" | cut -c1-16)
        dest=$cache/unpacked-$sum
        if [[ ! -f $dest/$qt_name/lib/cmake/Qt6/Qt6Config.cmake ]]; then
            say "unpacking $given" >&2
            rm -rf "$dest" && mkdir -p "$dest"
            tar -xJf "$given" -C "$dest"
        fi
        echo "$dest/$qt_name"
        return
    fi
    if [[ ! -f $cache/$qt_name/lib/cmake/Qt6/Qt6Config.cmake ]]; then
        build_qt >&2
    fi
    echo "$cache/$qt_name"
}

# Debian's deb-src lines for the archives this machine already uses, in a
# private apt configuration: the machine's own sources stay untouched.
write_source_list() {
    local out=$1 file
    : >"$out"
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f $file ]] || continue
        awk -v keyring=/usr/share/keyrings/debian-archive-keyring.gpg '
            function flush() {
                if (uris ~ /debian/ && suites != "")
                    printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n\n",
                        uris, suites, keyring
                uris = ""; suites = ""
            }
            /^[[:space:]]*$/ { flush(); next }
            /^URIs:/ { uris = substr($0, index($0, ":") + 2) }
            /^Suites:/ { suites = substr($0, index($0, ":") + 2) }
            END { flush() }' "$file" >>"$out"
    done
    if [[ -f /etc/apt/sources.list ]]; then
        awk -v keyring=/usr/share/keyrings/debian-archive-keyring.gpg '
            $1 == "deb" && /debian/ {
                i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n\n",
                    $i, $(i + 1), keyring
            }' /etc/apt/sources.list >>"$out"
    fi
    if [[ ! -s $out ]]; then
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' >"$out"
    fi
}

build_qt() {
    install_packages dpkg-dev debian-archive-keyring xz-utils
    local start=$SECONDS
    local work=$cache/qt-source
    rm -rf "$work" && mkdir -p "$work/sources" "$work/lists/partial" "$work/archives/partial"
    write_source_list "$work/sources/debian-src.sources"
    local options=(-o Dir::Etc::sourcelist=/dev/null
        -o Dir::Etc::sourceparts="$work/sources" -o Dir::State::Lists="$work/lists"
        -o Dir::Cache::archives="$work/archives" -o Debug::NoLocking=1
        -o APT::Sandbox::User="$(id -un)")
    say "fetching Debian's qt6-base source ($qt_version)"
    apt-get -q "${options[@]}" update
    # The archive's own qt6-base of this Qt version (Debian's revision).
    local version
    version=$(apt-cache "${options[@]}" showsrc qt6-base 2>/dev/null |
        awk -v want="$qt_version" '$1 == "Version:" && index($2, want "+") == 1 { print $2; exit }')
    [[ -n $version ]] || { echo "the archive has no qt6-base $qt_version source" >&2; exit 2; }
    (cd "$work" && apt-get -q "${options[@]}" source "qt6-base=$version")
    local src
    src=$(find "$work" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
    [[ -n $src ]] || { echo "apt-get source gave no qt6-base-$qt_version folder" >&2; exit 2; }

    say "building Qt $qt_version for Windows (about 1,250 steps)"
    local prefix=$cache/$qt_name
    rm -rf "$prefix" "$work/build"
    cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF \
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON \
        -DFEATURE_schannel=ON -DFEATURE_openssl=OFF -DFEATURE_tabletevent=OFF
    cmake --build "$work/build" --parallel "$jobs"
    cmake --install "$work/build" >/dev/null
    rm -rf "$work"
    say "Qt for Windows built in $(((SECONDS - start) / 60)) min: $prefix"
}

configure_and_build() {
    local qt=$1
    say "cross-building into $build_dir against $qt"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$qt" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    cmake --build "$build_dir" --parallel "$jobs"
}

deploy() {
    say "laying out $deploy_dir"
    rm -rf "$deploy_dir"
    cmake --install "$build_dir" --prefix "$deploy_dir" --strip >/dev/null
    # The copied libraries are stripped too (install --strip strips only
    # what this project builds).
    find "$deploy_dir" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
    du -sh "$deploy_dir"
}

# The NSIS lines that install and remove exactly the deploy folder's files
# (packaging/windows/installer.nsi includes them).
write_file_lists() {
    local out=$1 path dir
    local -a files dirs
    # Files folder by folder, so that each folder is entered once.
    mapfile -t files < <(cd "$deploy_dir" && find . -type f -printf '%h\t%P\n' | LC_ALL=C sort | cut -f2)
    mapfile -t dirs < <(cd "$deploy_dir" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r)
    for path in "${files[@]}" "${dirs[@]}"; do
        [[ $path =~ ^[A-Za-z0-9._+/-]+$ ]] ||
            { echo "deploy file name NSIS would misread: $path" >&2; exit 2; }
    done
    {
        echo "; Written by scripts/windows.sh from $deploy_dir."
        echo '!macro TICKORA_INSTALL_FILES'
        dir=
        for path in "${files[@]}"; do
            if [[ $(dirname "$path") != "$dir" ]]; then
                dir=$(dirname "$path")
                if [[ $dir == . ]]; then
                    echo '  SetOutPath "$INSTDIR"'
                else
                    echo "  SetOutPath \"\$INSTDIR\\${dir//\//\\}\""
                fi
            fi
            echo "  File \"$deploy_dir/$path\""
        done
        echo '!macroend'
        echo '!macro TICKORA_REMOVE_FILES'
        for path in "${files[@]}"; do echo "  Delete \"\$INSTDIR\\${path//\//\\}\""; done
        for path in "${dirs[@]}"; do echo "  RMDir \"\$INSTDIR\\${path//\//\\}\""; done
        echo '!macroend'
    } >"$out"
}

package() {
    install_packages nsis zip
    [[ -f $deploy_dir/orvi-tickora.exe ]] || { echo "no $deploy_dir: run the deploy step first" >&2; exit 2; }
    local version work dist=$root/dist
    version=$(sed -n 's/^!define PRODUCT_VERSION "\(.*\)"$/\1/p' "$build_dir/packaging/product.nsh")
    [[ -n $version ]] || { echo "no version in $build_dir/packaging/product.nsh" >&2; exit 2; }
    local name=orvi-tickora-$version-windows-x64
    work=$build_dir/package
    rm -rf "$work" && mkdir -p "$work" "$dist"

    say "making $dist/$name-setup.exe"
    write_file_lists "$work/files.nsh"
    makensis -V2 -INPUTCHARSET UTF8 -DPRODUCT_NSH="$build_dir/packaging/product.nsh" \
        -DFILES_NSH="$work/files.nsh" -DICON="$root/data/icons/orvi-tickora.ico" \
        -DOUT_FILE="$dist/$name-setup.exe" "$root/packaging/windows/installer.nsi"

    # The same folder, to unpack and start from anywhere.
    say "making $dist/$name.zip"
    ln -s "$deploy_dir" "$work/ORVI Tickora"
    rm -f "$dist/$name.zip"
    (cd "$work" && zip -q -r -X -9 "$dist/$name.zip" "ORVI Tickora")
    ls -l "$dist/$name-setup.exe" "$dist/$name.zip"
}

run_tests() {
    # What the Wine tests call besides Wine: screenshots, certificates, the
    # faked clock, registry exports, the zip.
    bash scripts/lib/install-deps.sh wine64 xvfb xauth xdotool imagemagick x11-apps python3 \
        unzip faketime curl binutils openssl
    export TICKORA_HOST_BUILD=${TICKORA_HOST_BUILD:-$root/build}
    say "the Windows tests under Wine"
    local start=$SECONDS
    # Wine inherits the environment: the programs under it choose their own platform.
    (cd "$build_dir" && env -u QT_QPA_PLATFORM ctest --output-on-failure --parallel "$jobs")
    say "the Windows tests took $((SECONDS - start)) s"
}

units() {
    say "unit tests under Wine in $build_dir"
    (cd "$build_dir" && ctest -L wine_units -j "$jobs" --output-on-failure)
}

# Start to first frame under Wine, from the cross build and its deploy folder.
wine_bench() {
    install_packages wine64 xvfb hyperfine
    bash "$root/bench/wine_startup.sh" "$build_dir"
}

step=${1:-all}
case $step in
    qt)
        install_packages
        find_qt
        ;;
    build)
        install_packages
        configure_and_build "$(find_qt)"
        ;;
    deploy)
        deploy
        ;;
    package)
        package
        ;;
    units)
        install_packages wine64
        units
        ;;
    all)
        install_packages
        qt=$(find_qt)
        configure_and_build "$qt"
        deploy
        package
        ;;
    test)
        run_tests
        ;;
    bench)
        wine_bench
        ;;
    *)
        echo "usage: bash scripts/windows.sh [qt|build|deploy|package|units|all|test|bench]" >&2
        exit 2
        ;;
esac
