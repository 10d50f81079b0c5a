#!/usr/bin/env bash
# Sets up a Debian 12 machine for Dorvane Front End, builds it, then runs it or its tests.
#   bash setup.sh run    build and start the program (stand-in console, bundled sample tapes)
#   bash setup.sh test   build and run every test (UI tests under Xvfb)
#   bash setup.sh bench  build and run the benchmarks
#   bash setup.sh sanitize  build with AddressSanitizer and UBSan into build-asan/ (or
#                        $DORVANEFE_SANITIZE_BUILD_DIR) and run every test there
#   bash setup.sh fuzz [SECONDS]  build the fuzz targets (clang) into build-fuzz/ and run each
#                        for SECONDS (default 30), one per processor at a time; fails on a crash,
#                        time-out or memory overrun
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)
build="${DORVANEFE_BUILD_DIR:-$top/build}"
mode="${1:-run}"

packages=(build-essential cmake pkg-config libgtk2.0-dev gettext xvfb xauth
          libgtest-dev libbenchmark-dev imagemagick)
# The validators of the installed desktop files and the Debian package's tools (install and
# package tests, cpack -G DEB).
packages+=(desktop-file-utils appstream groff shared-mime-info lintian dpkg-dev fakeroot)
if [ "$mode" = fuzz ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages: ${missing[*]} (run as root, or: sudo apt-get install ${missing[*]})" >&2
    exit 1
  fi
fi

# Fuzzing has a clang build of its own (fuzz/run_fuzz.sh) and needs nothing of the plain one.
if [ "$mode" = fuzz ]; then
  exec bash "$top/fuzz/run_fuzz.sh" "${2:-30}"
fi

jobs=$(nproc)
if [ "$mode" != sanitize ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$jobs"
fi

case "$mode" in
  run)
    # A console folder holding the stand-in console and its scanner list; TAPHOME at the samples.
    console="$build/console"
    mkdir -p "$console"
    if [ -x "$build/tools/dorvane" ]; then cp -f "$build/tools/dorvane" "$console/dorvane"; fi
    [ -f "$top/tools/scanners.txt" ] && cp -f "$top/tools/scanners.txt" "$console/scanners.txt"
    # The samples are copied, so that Clean, Convert, Record and the tools write their files
    # beside the copies, not into the source tree.
    mkdir -p "$build/samples"
    cp -f "$top"/samples/*.tap "$top"/samples/*.dmp "$top"/samples/*.prg "$build/samples/" 2>/dev/null || true
    cd "$console"
    export TAPHOME="${TAPHOME:-$build/samples}"
    exec "$build/dorvanefe"
    ;;
  test)
    cd "$build"
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
    ;;
  bench)
    # On a display of their own: the drawing and start-up benchmarks need one, and the start-up
    # benchmark is that display's window manager.
    for b in "$build"/bench/*_bench; do [ -x "$b" ] && xvfb-run -a -s "-screen 0 1280x1024x24" "$b"; done
    ;;
  sanitize)
    # The sanitizer settings of each test come with the build (tests/lsan.supp and
    # cmake/sanitizer_env.cmake.in); the benchmarks are left out, they are not run here.
    sanitize_build="${DORVANEFE_SANITIZE_BUILD_DIR:-$top/build-asan}"
    cmake -S "$top" -B "$sanitize_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVANEFE_SANITIZE=ON \
      -DDORVANEFE_BENCH=OFF >/dev/null
    cmake --build "$sanitize_build" -j "$jobs"
    cd "$sanitize_build"
    ctest --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: bash setup.sh run|test|bench|sanitize|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
