#!/bin/bash
# Builds the Debian package with CPack into a temporary folder (the build folder's own package,
# if any, stays as it is) and checks its name, control fields and file list with dpkg-deb,
# runs lintian on it (no error may remain; the warnings and notes are shown), and runs the
# unpacked program, which must find its catalogue inside the package's tree.
# Usage: check_package.sh BUILD_DIR VERSION REVISION APP_ID "PROGRAMS" "LANGUAGES"
set -u
build=$1 version=$2 revision=$3 app_id=$4 programs=$5 languages=$6

. "$(dirname "$0")/install_checks.sh"
need cpack dpkg-deb dpkg-shlibdeps dpkg lintian

work=$(mktemp -d "${TMPDIR:-/tmp}/dorvanefe-package-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/out/dorvanefe_${version}-${revision}_${arch}.deb
if [ ! -f "$deb" ]; then
    ls "$work/out" >&2
    echo "FAIL: no $(basename "$deb")" >&2
    exit 1
fi
echo "package: $(basename "$deb")"
dpkg-deb --info "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = dorvanefe ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$version-$revision" ] || fail "Version is \"$(field Version)\""
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is \"$(field Architecture)\""
[ "$(field Section)" = utils ] || fail "Section is \"$(field Section)\""
[ "$(field Priority)" = optional ] || fail "Priority is \"$(field Priority)\""
field Maintainer | grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' || fail "Maintainer \"$(field Maintainer)\" is not \"name <address>\""
[ -n "$(field Homepage)" ] || fail "no Homepage"
[ -n "$(field Installed-Size)" ] || fail "no Installed-Size"
# The dependencies come from the libraries the binaries link (dpkg-shlibdeps), with versions.
depends=$(field Depends)
for library in libc6 libglib2.0-0 libgtk2.0-0 libstdc++6; do
    pattern=$(printf '%s' "$library" | sed 's/[.+]/\\&/g')
    echo "$depends" | grep -qE "(^|, )$pattern \(>= [^)]+\)" || fail "Depends lacks $library: $depends"
done
description=$(field Description)
[ "$(echo "$description" | wc -l)" -gt 2 ] || fail "no long description"
echo "$description" | awk 'length > 80 { bad = 1 } END { exit bad }' || fail "a description line is longer than 80 characters"

# The file list: the installed tree under /usr, the man pages compressed, and Debian's
# documentation files.
expected_files() {
    tree_files usr/ .1.gz
    echo "usr/share/doc/dorvanefe/changelog.Debian.gz"
    echo "usr/share/doc/dorvanefe/copyright"
}
expected_files | LC_ALL=C sort >"$work/expected"
dpkg-deb --contents "$deb" >"$work/contents"
grep -v '^d' "$work/contents" | awk '{ print $6 }' | sed 's|^\./||' | LC_ALL=C sort >"$work/files"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the expected ones (- expected, + packaged)"
awk '$2 != "root/root" { print }' "$work/contents" | grep . && fail "files not owned by root"
awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/ { print }' "$work/contents" | grep . && fail "files with unusual permissions"

# lintian: errors fail the test; what remains is shown.
# lintian leaves a scratch file in the temp folder: give it ours, which goes at the end.
TMPDIR="$work" lintian --pedantic --display-info "$deb" >"$work/lintian" 2>&1
status=$?
echo "lintian (status $status):"
sed 's/^/  /' "$work/lintian"
grep -q '^E: ' "$work/lintian" && fail "lintian reports errors"
[ $status -eq 0 ] || fail "lintian ended with status $status"

# The unpacked tree works where it lies: the program finds its catalogue beside it.
dpkg-deb --extract "$deb" "$work/root"
german=$(german_help "$work/root/usr/bin/dorvanefe")
is_german "$german" || fail "the packaged dorvanefe did not find its German catalogue: $german"
printed=$(env -u DISPLAY "$work/root/usr/bin/dorvanefe" --version 2>&1)
[ "$printed" = "dorvanefe $version" ] || fail "the packaged dorvanefe --version printed \"$printed\""
zcat "$work/root/usr/share/doc/dorvanefe/changelog.Debian.gz" | head -n 1 |
    grep -qF "dorvanefe ($version-$revision) " || fail "the changelog's first entry is not $version-$revision"

if [ $failures -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
