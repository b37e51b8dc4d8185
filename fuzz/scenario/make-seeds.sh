#!/bin/sh
# Adds deeply nested sources to the pksc fuzzer's seed corpus: the limits on
# nesting are only reached by inputs far longer than random mutation grows.
# Usage: make-seeds.sh OUTDIR
set -eu
out=$1
mkdir -p "$out"
# repeat TEXT N: TEXT written N times.
repeat() {
  i=0
  while [ "$i" -lt "$2" ]; do printf '%s' "$1"; i=$((i + 1)); done
}
for n in 199 200 201 3000; do
  { printf 'MOV 1, '; repeat '(' "$n"; printf '1'; repeat ')' "$n"; printf '\n'; } >"$out/deep-parens-$n.txt"
  { printf 'MOV 1, '; repeat '-' "$n"; printf '1\n'; } >"$out/deep-signs-$n.txt"
  { printf 'MOV 1, '; repeat '1 + (' "$n"; printf '1'; repeat ')' "$n"; printf '\n'; } >"$out/deep-right-$n.txt"
done
for n in 1999 2000 2001 5000; do
  { printf 'MOV 1, 1'; repeat ' + $2' "$n"; printf '\n'; } >"$out/long-chain-$n.txt"
done
# Unclosed nesting, and nesting spread over continued lines.
{ printf 'IF '; repeat '(' 500; printf '$1, ">=", 3, *a\n*a\n'; } >"$out/unclosed.txt"
{ printf 'MOV 1, 1 +,\n'; repeat '(1 +,\n' 300; printf '1'; repeat ')' 300; printf '\n'; } >"$out/continued.txt"
