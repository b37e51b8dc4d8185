#!/bin/sh
# Makes the seed corpus of the transition fuzzer: a valid record of every
# geometric kind with three frames. Usage: make-seeds.sh OUTDIR
set -eu
out=$1
mkdir -p "$out"
# le32 N: N as four little-endian bytes.
le32() {
  n=$(( $1 & 0xFFFFFFFF ))
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((n & 255)) $((n >> 8 & 255)) $((n >> 16 & 255)) $((n >> 24 & 255)))"
}
# name TEXT: TEXT padded with zeros to 256 bytes.
name() {
  printf '%s' "$1"
  head -c $((256 - ${#1})) /dev/zero
}
# seed FILE KIND-BYTE then the record's parameters on stdin: three frames
# (30 ms, the FrameSpeed-3 step, finish now) before them.
seed() {
  { printf "$(printf '\\%03o' "$2")\003\010\376\377"; cat; } > "$out/$1"
}
{ le32 1000; le32 1; } | seed rotate 0
{ le32 1000; name FLARE; le32 0; le32 1000; le32 1; } | seed lensflare 1
{ le32 1000; name FLARE3; le32 300; le32 300; le32 0; } | seed lensflare-3-cells 1
{ le32 1000; name ODDCELLS; le32 0; le32 500; le32 0; } | seed lensflare-odd-cells 1
{ le32 1000; le32 0; } | seed twist 2
{ le32 1000; le32 10; le32 3; le32 20; le32 40; } | seed bound 3
{ le32 1000; le32 0; le32 3; le32 0; le32 0; } | seed bound-zero 3
{ le32 1000; le32 1; } | seed kacchin 4
{ le32 1000; le32 4; } | seed glass 5
{ le32 1000; } | seed fire 6
{ le32 1000; } | seed water 7
{ le32 1000; } | seed film 8
{ le32 1000; le32 1; } | seed rotdoor 9
{ le32 1000; le32 12; } | seed blur 10
