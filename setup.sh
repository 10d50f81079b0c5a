#!/usr/bin/env bash
# Sets up a Debian 12 machine for Dorvane Front End, builds it, then runs it or its tests.
#   bash setup.sh run    build and start the program (stand-in console, bundled sample tapes)
#   bash setup.sh test   build and run every test (UI tests under Xvfb)
#   bash setup.sh bench  build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)
build="${DORVANEFE_BUILD_DIR:-$top/build}"
mode="${1:-run}"

packages=(build-essential cmake pkg-config libgtk2.0-dev gettext xvfb xauth
          libgtest-dev libbenchmark-dev imagemagick)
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

jobs=$(nproc)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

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
    for b in "$build"/bench/*_bench; do [ -x "$b" ] && "$b"; done
    ;;
  *)
    echo "usage: bash setup.sh run|test|bench" >&2
    exit 2
    ;;
esac
