#!/bin/sh
# The demo in its real window under Xvfb: with SDL's disk audio driver the
# driver's file holds the music; with a driver that does not exist the game
# runs silently, shows no box and exits 0 after --frames.
# Usage: xvfb-audio.sh PELKORA GAME_DIR
set -eu
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
pelkora=$1
game=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# SDL's audio loads the system's D-Bus library to raise its thread's
# priority, and that library keeps a little memory to the end; a sanitizer
# build checks this run for sound, not for leaks of the system's libraries.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export ASAN_OPTIONS
xvfb-run -a env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/disk.raw" \
  "$pelkora" --user-dir "$tmp/u1" --frames 200 "$game" >/dev/null 2>&1
# Music: many bytes that are not zero in the driver's file.
loud=$(od -An -v -tu1 "$tmp/disk.raw" | tr -s ' ' '\n' | grep -cv '^0*$' || true)
[ "$loud" -gt 100000 ] || { echo "the disk driver's file holds no music ($loud bytes)"; exit 1; }
xvfb-run -a env SDL_AUDIODRIVER=no-such-driver \
  "$pelkora" --user-dir "$tmp/u2" --frames 200 "$game" >/dev/null 2>&1
echo ok
