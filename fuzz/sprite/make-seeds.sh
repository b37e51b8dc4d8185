#!/bin/sh
# Makes the seed corpus of the MGD fuzzer with mgdconv from pictures of the
# PNG suite (Debian's libsixel-examples): each encoding, with cell tables of
# 4 and 6 values. Usage: make-seeds.sh MGDCONV OUTDIR
set -eu
mgdconv=$1
out=$2
suite=/usr/share/doc/libsixel-examples/examples/images/pngsuite
mkdir -p "$out"
for enc in stored sgd png; do
  "$mgdconv" --encoding "$enc" "$suite/basic/basn6a08.png" "$out/rgba-$enc.mgd"
  "$mgdconv" --encoding "$enc" --grid 4x2 "$suite/basic/basn2c08.png" "$out/rgb-grid-$enc.mgd"
  "$mgdconv" --encoding "$enc" --cells "0,0,3,3,7,-1;1,1,1,1,0,0" "$suite/odd/s03n3p01.png" "$out/odd-$enc.mgd"
  "$mgdconv" --encoding "$enc" "$suite/transparency/tbrn2c08.png" "$out/alpha-$enc.mgd"
done
