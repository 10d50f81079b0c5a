# Sourced by check_install.sh and check_package.sh: what both know of an installed tree, and
# how both report. The sourcing script sets programs, app_id and languages.

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (bash setup.sh test installs it)" >&2; exit 1; }
    done
}

# What an installed tree holds, one path a line: under root (empty: the prefix itself; usr/ in
# the package), with the man pages named with man (.1, or .1.gz as the package compresses them).
tree_files() {
    local root=$1 man=$2
    for p in $programs; do
        echo "${root}bin/$p"
        echo "${root}share/man/man1/$p$man"
    done
    echo "${root}share/applications/$app_id.desktop"
    for size in 16 22 24 32 48 64 128 256; do
        echo "${root}share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
    echo "${root}share/icons/hicolor/scalable/apps/$app_id.svg"
    for lang in $languages; do
        echo "${root}share/locale/$lang/LC_MESSAGES/dorvanefe.mo"
    done
    echo "${root}share/metainfo/$app_id.metainfo.xml"
    echo "${root}share/mime/packages/$app_id.xml"
}

# What the dorvanefe program given prints for --help in German, without a display (--help
# needs none); the status is the program's.
german_help() {
    env -u DISPLAY LANGUAGE=de LC_ALL=C.UTF-8 "$1" --help 2>&1
}

# Whether a help text came through the German catalogue: the text looked for is one the
# catalogue had long before these tests (the Open button's tooltip).
is_german() {
    echo "$1" | grep -qF "Eine Datei zum Testen, Bereinigen, Umwandeln oder Aufnehmen anhängen"
}
