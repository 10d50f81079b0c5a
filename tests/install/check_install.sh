#!/bin/bash
# Checks one side of the build installed into a temporary prefix (outside the build tree, so
# that the programs cannot fall back on the build tree's files):
#   setup       installs the build there, once for the checks below, which only read the tree
#   files       every file installed, nothing else; the validators on the desktop entry, the
#               AppStream data and the man pages; the icons' sizes
#   mime        the MIME database built from the installed package maps the sample TAP and
#               DMP images to the program's types, with the program as their handler
#   catalogue   the installed dorvanefe prints its help through its installed German catalogue
#   cleanup     removes the installed tree
# Usage: check_install.sh MODE BUILD_DIR SOURCE_DIR VERSION APP_ID MIME_TAP MIME_DMP "PROGRAMS" "LANGUAGES" [MIME_PROBE]
set -u
mode=$1 build=$2 source=$3 version=$4 app_id=$5 mime_tap=$6 mime_dmp=$7 programs=$8 languages=$9 probe=${10:-}
. "$(dirname "$0")/install_checks.sh"

# The file in the build tree that names the installed tree's prefix.
record=$build/install-test-prefix
remove_installed() {
    local old
    old=$(cat "$record" 2>/dev/null)
    case "$old" in */dorvanefe-install-*) rm -rf "$old" ;; esac
    rm -f "$record"
}

case "$mode" in
setup)
    remove_installed # one a run cut short left behind
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/dorvanefe-install-XXXXXX") || exit 1
    echo "$prefix" >"$record"
    if ! log=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
        echo "$log" >&2
        remove_installed
        echo "FAIL: cmake --install" >&2
        exit 1
    fi
    echo "installed into $prefix"
    exit 0
    ;;
cleanup)
    remove_installed
    exit 0
    ;;
files | mime | catalogue) ;;
*)
    echo "usage: check_install.sh setup|files|mime|catalogue|cleanup ..." >&2
    exit 2
    ;;
esac

prefix=$(cat "$record" 2>/dev/null)
if [ -z "$prefix" ] || [ ! -d "$prefix" ]; then
    echo "FAIL: nothing is installed (check_install.sh setup installs the build)" >&2
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/dorvanefe-check-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# What the tree must hold, one path a line.
expected_files() {
    tree_files "" .1
}

# Width and height of a PNG file, from its header.
png_size() {
    local bytes
    bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' ' '\n' | grep -v '^$' | tr '\n' ' ')
    set -- $bytes
    echo "$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 ))x$(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))"
}

# Runs a validator; it passes when it ends with status 0 and has nothing to say (a warning is
# a failure too). Its output is shown either way.
validate() {
    local name=$1
    shift
    local out
    out=$("$@" 2>&1)
    local status=$?
    echo "$name: ${out:-(nothing to say)}"
    [ $status -eq 0 ] || fail "$name ended with status $status"
    echo "$out" | grep -qiE 'warning|error|E:|W:' && fail "$name reports: $out"
    return 0
}

case "$mode" in
files)
    need desktop-file-validate appstreamcli groff od
    (cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
    expected_files | LC_ALL=C sort >"$work/expected"
    if ! diff -u "$work/expected" "$work/installed"; then
        fail "the installed files differ from the expected ones (- expected, + installed)"
    fi
    for p in "$prefix"/bin/*; do
        [ -x "$p" ] || fail "$p is not executable"
    done

    desktop=$prefix/share/applications/$app_id.desktop
    validate desktop-file-validate desktop-file-validate "$desktop"
    for line in "Exec=dorvanefe %f" "Icon=$app_id" "Type=Application"; do
        grep -qxF "$line" "$desktop" || fail "$desktop has no line \"$line\""
    done
    mime_line=$(grep '^MimeType=' "$desktop")
    # The types handled are exactly the types the MIME package defines.
    defined=$(grep -o 'mime-type type="[^"]*"' "$prefix/share/mime/packages/$app_id.xml" | sed 's/.*="//; s/"$//' | sort | tr '\n' ';')
    handled=$(echo "${mime_line#MimeType=}" | tr ';' '\n' | grep -v '^$' | sort | tr '\n' ';')
    [ "$defined" = "$handled" ] || fail "desktop entry handles \"$handled\", the MIME package defines \"$defined\""
    case ";$handled" in *";$mime_tap;"*) ;; *) fail "desktop entry does not handle $mime_tap" ;; esac
    case ";$handled" in *";$mime_dmp;"*) ;; *) fail "desktop entry does not handle $mime_dmp" ;; esac

    metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
    validate "appstreamcli validate --no-net" appstreamcli validate --no-net --no-color "$metainfo"
    grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "metainfo does not launch $app_id.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
    grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "metainfo has no content rating"
    grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo has no screenshot"

    for size in 16 22 24 32 48 64 128 256; do
        png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
        [ -f "$png" ] || continue
        got=$(png_size "$png")
        [ "$got" = "${size}x${size}" ] || fail "$png is $got pixels"
    done
    svg=$prefix/share/icons/hicolor/scalable/apps/$app_id.svg
    grep -q '<svg ' "$svg" || fail "$svg holds no SVG drawing"

    # Every installed program has its page, and every page reads without a warning.
    for page in "$prefix"/share/man/man1/*; do
        validate "groff -man -ww -z $(basename "$page")" groff -man -ww -z "$page"
        grep -q '^\.SH "EXIT STATUS"' "$page" || fail "$page tells no exit status"
    done
    for p in "$prefix"/bin/*; do
        [ -f "$prefix/share/man/man1/$(basename "$p").1" ] || fail "$(basename "$p") has no man page"
    done
    ;;

mime)
    need update-mime-database update-desktop-database
    # The databases are built on a copy, as the system builds its own when a package brings
    # these files: the MIME types from the installed package beside the system's own ones (a
    # DMP image must be told apart from the packet captures that also end in .dmp), and the
    # handlers from the installed desktop entry.
    data=$work/data
    mkdir -p "$data/mime/packages" "$data/applications" "$work/home" "$work/config"
    cp "$prefix/share/mime/packages/$app_id.xml" "$data/mime/packages/"
    system_types=/usr/share/mime/packages/freedesktop.org.xml
    [ -f "$system_types" ] && cp "$system_types" "$data/mime/packages/"
    out=$(XDG_DATA_DIRS="$data" XDG_DATA_HOME="$work/home" update-mime-database "$data/mime" 2>&1) ||
        fail "update-mime-database: $out"
    [ -z "$out" ] || fail "update-mime-database reports: $out"
    cp "$prefix/share/applications/$app_id.desktop" "$data/applications/"
    out=$(update-desktop-database "$data/applications" 2>&1) || fail "update-desktop-database: $out"
    [ -z "$out" ] || fail "update-desktop-database reports: $out"

    samples=$work/samples
    mkdir -p "$samples"
    cp "$source/samples/hello-basic.tap" "$samples/game.tap"
    cp "$source/samples/hello-basic.dmp" "$samples/game.dmp"
    cp "$source/samples/hello-basic.tap" "$samples/GAME.TAP"
    cp "$source/samples/hello-basic.tap" "$samples/tape-without-suffix"
    cp "$source/samples/hello-basic.dmp" "$samples/dump-without-suffix"
    # The C16's own TAP variant, which the tape codec reads as well.
    cp "$source/samples/hello-basic.tap" "$samples/c16-tape-without-suffix"
    printf 'C16-TAPE-RAW' | dd of="$samples/c16-tape-without-suffix" conv=notrunc status=none
    # A packet capture named .dmp (pcap signature, little-endian) stays a packet capture.
    printf '\xd4\xc3\xb2\xa1\x02\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\x00\x00\x01\x00\x00\x00' \
        >"$samples/capture.dmp"

    # The handler is looked up as a desktop would: among the entries whose program is on the PATH.
    PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$data" XDG_DATA_HOME="$work/home" \
        XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config" GIO_USE_VFS=local "$probe" \
        "$samples/game.tap" "$samples/game.dmp" "$samples/GAME.TAP" "$samples/tape-without-suffix" \
        "$samples/dump-without-suffix" "$samples/c16-tape-without-suffix" "$samples/capture.dmp" \
        >"$work/types" || fail "$probe failed"
    cat "$work/types"
    expect_type() { # file type handler
        grep -qxF "$samples/$1 $2 $3" "$work/types" || fail "$1: expected type $2 opened by $3"
    }
    expect_type game.tap "$mime_tap" "$app_id.desktop"
    expect_type game.dmp "$mime_dmp" "$app_id.desktop"
    expect_type GAME.TAP "$mime_tap" "$app_id.desktop"
    expect_type tape-without-suffix "$mime_tap" "$app_id.desktop"
    expect_type dump-without-suffix "$mime_dmp" "$app_id.desktop"
    expect_type c16-tape-without-suffix "$mime_tap" "$app_id.desktop"
    if [ -f "$system_types" ]; then
        grep -q "^$samples/capture.dmp $mime_dmp " "$work/types" && fail "a packet capture named .dmp was taken for a DMP image"
    fi
    ;;

catalogue)
    # Run from the prefix without a display.
    german=$(german_help "$prefix/bin/dorvanefe")
    status=$?
    echo "$german"
    [ $status -eq 0 ] || fail "dorvanefe --help ended with status $status"
    is_german "$german" || fail "the installed dorvanefe did not find its German catalogue"
    english=$(env -u DISPLAY -u LANGUAGE LC_ALL=C.UTF-8 "$prefix/bin/dorvanefe" --help 2>&1)
    echo "$english" | grep -qF "Attach a file to test, clean, convert, or record" ||
        fail "without a language the help is not in English"
    printed=$(env -u DISPLAY "$prefix/bin/dorvanefe" --version 2>&1)
    [ "$printed" = "dorvanefe $version" ] || fail "dorvanefe --version printed \"$printed\""
    ;;
esac

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
