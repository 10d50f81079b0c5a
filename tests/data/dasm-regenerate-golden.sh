#!/bin/sh
# Rewrites the disassembler's golden files from the fixtures with the current build.
# Review the diff of the golden files like code before committing it.
# Usage: tests/data/dasm-regenerate-golden.sh BUILD_DIR
set -eu
build=${1:?usage: $0 BUILD_DIR}
tool="$(cd "$build" && pwd)/dorvanefe-prg"
cd "$(dirname "$0")"
"$tool" dasm dasm-every-opcode.prg > dasm-every-opcode.dasm
"$tool" dasm --comment dasm-sys-routines.prg > dasm-sys-routines-comment.dasm
