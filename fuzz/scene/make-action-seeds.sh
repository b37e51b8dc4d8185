#!/bin/sh
# Makes the seed corpus of the action fuzzer: one valid action of every kind
# (Rain naming the fuzz game's "DROP"), a camera move, and a sequence that
# plays, moves, draws with and without the camera, saves and loads, skips
# and stops. Usage: make-action-seeds.sh OUTDIR
set -eu
out=$1
mkdir -p "$out"

byte() { printf "\\$(printf %03o "$(($1 & 255))")"; }
le32() { byte "$1"; byte "$(($1 >> 8))"; byte "$(($1 >> 16))"; byte "$(($1 >> 24))"; }
zeros() { head -c "$1" /dev/zero; }
# camera on, key (80, -40) zoom 16, 500 ms; then the operations
tail_ops() {
  printf '\001\012\373\002\062'
  printf '\000\000\001\003\002\000\003\004\005\000\001\201\003\000\006\011\007\103\002\000\004\000\001\002\002\000'
}

{ byte 1; byte 12; le32 1000; le32 2; le32 1; tail_ops; } > "$out/rot"
{ byte 2; byte 152; le32 2000; byte 1; byte 1; zeros 2; le32 3
  le32 0; le32 100; le32 200; zeros 52
  le32 0; le32 50; le32 0; zeros 52
  le32 0; le32 0; le32 100; tail_ops; } > "$out/scroll"
{ byte 3; byte 20; le32 300; le32 300; le32 1000; le32 12; le32 1; tail_ops; } > "$out/raster"
{ byte 4; byte 21; le32 1000; le32 200; le32 10; le32 5; printf 'DROP\000'; tail_ops; } > "$out/rain"
{ byte 5; byte 16; le32 100; le32 400; le32 300; le32 1; tail_ops; } > "$out/fire"
{ byte 9; byte 0; tail_ops; } > "$out/no-kind"
