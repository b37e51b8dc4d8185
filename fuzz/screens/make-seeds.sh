#!/bin/sh
# Seeds of the screens' set-up fuzzer: a split byte, then a compiled "TITLE"
# and a compiled "CONF" (the demo's, and the set-up files given here).
# Usage: make-seeds.sh PKSC OUT_DIR DEMO_SCENARIO_DIR SEED_SOURCE_DIR
set -eu
pksc=$1
out=$2
demo=$3
seeds=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
seed() {  # seed NAME TITLE_SOURCE CONF_SOURCE
  "$pksc" compile "$2" -o "$tmp/t.msd"
  "$pksc" compile "$3" -o "$tmp/c.msd"
  t=$(wc -c < "$tmp/t.msd")
  c=$(wc -c < "$tmp/c.msd")
  # The split byte that puts the TITLE file first: 1 + b × (size − 1) / 255 = 1 + t.
  b=$(( (t * 255 + t + c - 1) / (t + c) ))
  [ "$b" -le 255 ] || b=255
  printf "$(printf '\\%03o' "$b")" > "$out/$1"
  cat "$tmp/t.msd" "$tmp/c.msd" >> "$out/$1"
}
seed demo "$demo/TITLE.txt" "$demo/CONF.txt"
seed odd "$seeds/TITLE_ODD.txt" "$seeds/CONF_ODD.txt"
