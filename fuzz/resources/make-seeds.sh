#!/bin/sh
# Makes the seed corpus of the archive fuzzer with pkarc: one small archive
# of each format, including a name that fills the 12-byte SM2MPX10 field.
# Usage: make-seeds.sh PKARC OUTDIR
set -eu
pkarc=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/src"
printf 'picture' > "$work/src/GAME_P.MGD"
printf 'abc' > "$work/src/a_b.MGD"
printf '' > "$work/src/EMPTY.MGD"
printf '0123456789' > "$work/src/ABCDEFGH.MGD"
for f in fjsys sm2mpx10 mgcfile; do
  "$pkarc" create --format "$f" "$out/$f.dat" "$work/src"
done
