#!/bin/sh
# Makes the seed corpus of the scene-record fuzzer: a raw record that is too
# short, the whole valid record, the valid record cut short, and the valid
# record with a few bytes patched. Usage: make-seeds.sh OUTDIR
set -eu
out=$1
mkdir -p "$out"
printf '\000\001\002\003' > "$out/raw-short"
printf '\001\377\377\377\377' > "$out/whole"
printf '\001\040\000\000\000' > "$out/cut-32"
printf '\001\377\377\377\377\010\000\000\377\020\000\000\200\100\000\000\001' > "$out/patched"
