#!/bin/sh
# Rewrites the PRG viewers' golden files from the fixtures with the current build.
# Review the diff of the golden files like code before committing it.
# Usage: tests/data/prg-regenerate-golden.sh BUILD_DIR
set -eu
build=${1:?usage: $0 BUILD_DIR}
tool="$(cd "$build" && pwd)/dorvanefe-prg"
cd "$(dirname "$0")"
"$tool" hex prg-hello-basic.prg > prg-hello-basic.hex
"$tool" basic prg-hello-basic.prg > prg-hello-basic.bas
"$tool" hex prg-screen-codes.prg > prg-screen-codes.hex
"$tool" hex --convert prg-screen-codes.prg > prg-screen-codes-converted.hex
