#!/usr/bin/env bash
# Makes the seed corpus of every fuzz target in OUT/<target>/ from the test fixtures
# (tests/data), the sample tapes (samples/), the scanner list (tools/scanners.txt), the inputs
# kept under tests/data/fuzz-regressions/ and the few hand-written seeds of fuzz/seeds/.
#   bash fuzz/make_seeds.sh OUT SEED_SQUEEZE
# SEED_SQUEEZE is the fuzz build's seed_squeeze program: the tapes are seeded with their long
# runs of equal pulses shortened, a tenth of their size, which the fuzzer runs far more often.
# The seeds are made at build time rather than kept as copies: the fixtures are regenerated
# by tools/make_samples.py, and the seeds follow them without megabytes of copied tapes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$1"
squeeze="$2"
data="$top/tests/data"
samples="$top/samples"
rm -rf "$out"
# A folder for every target, as the build makes one from each fuzz/fuzz_<target>.cpp: a target
# without seeds of its own still gets a corpus folder to start from.
for src in "$top"/fuzz/fuzz_*.cpp; do
  t=$(basename "$src" .cpp)
  mkdir -p "$out/${t#fuzz_}"
done

# A tape, a report or a PRG file is an input as it is.
mkdir -p "$out/tapes"
for f in "$data"/*.tap "$data"/*.dmp "$samples"/*.tap "$samples"/*.dmp; do
  "$squeeze" "$f" "$out/tapes/$(basename "$f")"
done
for t in tape_format rom_scan turbotape_scan analysis tape_tools merge_dumps histogram; do
  cp "$out"/tapes/* "$out/$t/"
done
cp "$data"/*.dvreport.txt "$data"/report-*.txt "$data"/tools-demo-report.txt "$out/report/"
for f in "$data"/*.prg "$samples"/*.prg; do
  for t in hex dasm basic; do
    cp "$f" "$out/$t/"
  done
done
cp "$top/tools/scanners.txt" "$out/scanners/"
cp "$top"/fuzz/seeds/options/* "$out/options/"
# The writer's seeds name what lies at the name and how the writer ends; any file is an input too.
cp "$top"/fuzz/seeds/file_writer/* "$out/file_writer/"
cp "$out"/tapes/* "$out/file_writer/"

# The tape tools with a report from the input: each fixture tape behind its golden report
# (which, the tape being shortened, describes a longer one), and the tools demo report over
# the start of a ROM tape. The control bytes at the end ask for the automatic cut points, a
# tape named like a chunk, and outputs that lead back to the tape.
sep=$'\n--tape--\n'
controls='\x00\x00\x00\x00\xff\xff\xff\xfe\x3f\x00\xc0'
for f in "$data"/*.tap "$data"/*.dmp; do
  report="$f.dvreport.txt"
  [ -f "$report" ] || continue
  name=$(basename "$f")
  { cat "$report"; printf '%s' "$sep"; cat "$out/tapes/$name"; } >"$out/tape_tools/$name.with-report"
  { cat "$report"; printf '%s' "$sep"; cat "$out/tapes/$name"; printf "$controls"; } >"$out/tape_tools/$name.with-traps"
done
{ cat "$data/tools-demo-report.txt"; printf '%s' "$sep"; head -c 2020 "$data/rom-tape-v1.tap"; } \
  >"$out/tape_tools/tools-demo.with-report"

# The report checks: each fixture report over its whole tape (it fits) and over the shortened
# one (it does not), the reports that once made repair and edit drop entries over their tapes,
# and every report alone (over a tape made to its size).
for f in "$data"/*.tap; do
  report="$f.dvreport.txt"
  [ -f "$report" ] || continue
  name=$(basename "$f")
  { cat "$report"; printf '%s' "$sep"; cat "$f"; printf '\x00\x00\x00\x00\x42\x02\x00\x00'; } \
    >"$out/report_checks/$name.fits"
  { cat "$report"; printf '%s' "$sep"; cat "$out/tapes/$name"; } >"$out/report_checks/$name.shortened"
done
{ cat "$data/report-twin-outside-the-tape.txt"; printf '%s' "$sep"; cat "$data/faulty-first-copy.tap"; \
  printf '\x00\x00\x00\x00\x00\x00\x00\x00'; } >"$out/report_checks/twin-outside-the-tape"
{ cat "$data/report-entry-ends-before-it-starts.txt"; printf '%s' "$sep"; cat "$data/noise-between-files.tap"; \
  printf '\x00\x00\x00\x00\x42\x00\x00\x00'; } >"$out/report_checks/entry-ends-before-it-starts"
cp "$data"/*.dvreport.txt "$data"/report-*.txt "$data"/tools-demo-report.txt "$out/report_checks/"

# Merge Dumps. Its 45 control bytes end every input; merge_controls prints them from values
# given in the order the harness takes them (hex, the rest 0): the mode byte, then for each
# dump its recording byte, the four bytes of its damage word (highest first) and two bytes for
# each recorded file.
merge_controls() {
  local values=("$@") i
  while [ ${#values[@]} -lt 45 ]; do values+=(00); done
  for ((i = 44; i >= 0; i--)); do printf "\\x${values[i]}"; done
}
# Dumps of one cassette side by side, each damaged its own way, and two of other cassettes.
dump_sep=$'\n--dump--\n'
merge_pieces() {
  local name=$1 first=$2
  shift 2
  { cat "$out/tapes/$first"; for f in "$@"; do printf '%s' "$dump_sep"; cat "$out/tapes/$f"; done
    merge_controls; } >"$out/merge_dumps/$name.pieces"
}
merge_pieces copies-faulty both-copies-faulty.tap faulty-first-copy.tap faulty-repeat-copy.tap
merge_pieces header-faulty-dmp faulty-first-header.tap rom-tape.dmp
merge_pieces repeat-missing missing-repeat-copy.tap rom-tape-v0.tap jittered-pulses.tap
merge_pieces read-error read-error-in-first-copy.tap pause-after-file.tap
merge_pieces file-missing rom-tape-v1.tap two-programs-following-on.tap noise-between-files.tap
merge_pieces other-cassettes damaged-copies.tap hello-basic.tap
# One tape, copied with bytes changed (the second dump) and its end cut off (the third).
for f in "$out"/tapes/*; do
  { cat "$f"; merge_controls 01  00 00 00 00 00 00 00 00 00 00 00  00 00 01 23 0c 00 00 00 00 00 00 \
      00 00 04 56 02; } >"$out/merge_dumps/$(basename "$f").damaged"
done
# Program bytes recorded as files: flips in other bytes on each dump (votes); a file the base
# lacks, lost REPEAT copies, a dump cut short and one in DMP with jitter; a DMP base and an
# earlier merged tape in its place.
for f in "$data"/*.prg "$samples"/*.prg; do
  name=$(basename "$f")
  { cat "$f"; merge_controls 01  00 00 00 00 01 0c 10 00 00 00 00  00 00 00 00 00 0c 40 03 20 00 00 \
      00 00 00 00 00 0c 80 01 60 00 00; } >"$out/merge_dumps/$name.votes"
  { cat "$f"; merge_controls 02  00 00 00 00 02 20 00 00 00 00 00  00 00 00 00 00 00 00 10 00 00 00 \
      20 00 00 00 00 00 00 00 00 00 00  81 00 00 00 00 04 30 00 00 00 00; } >"$out/merge_dumps/$name.missing"
  { cat "$f"; merge_controls 90  00 00 00 00 01 00 00 00 00 00 00  00 00 00 00 00 04 77 00 00 00 00; } \
    >"$out/merge_dumps/$name.dmp"
done
rm -r "$out/tapes"

# The command line: console folder, tape path and scanner list, then control bytes.
printf '/opt/dv\0/tapes/x.tap\0' | cat - "$top/tools/scanners.txt" >"$out/command/plain"
{ printf '/opt/my '"'"'dv\0/tapes/"$x`\\y.tap\0'; cat "$top/tools/scanners.txt"; printf '\0my id\0\x0a\x00\xff\xff\xff\xfe\x00\x00\x00\x41'; } \
  >"$out/command/quotes"

# Inputs that once failed are good seeds too.
if [ -d "$data/fuzz-regressions" ]; then
  for dir in "$data"/fuzz-regressions/*/; do
    [ -d "$dir" ] || continue
    t=$(basename "$dir")
    [ -d "$out/$t" ] && cp "$dir"/* "$out/$t/" 2>/dev/null || true
  done
fi
