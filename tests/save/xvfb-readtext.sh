#!/bin/sh
# The read-text flags in the real window under Xvfb. A first run plays the
# demo from its title through START with clicks and is closed by a
# termination signal: CONFIG.SAV is then in the write directory. A second run
# with Shift held passes START's messages by itself, since they were read, and
# reaches CHAPTER1; a run without the flags stays at START's first message.
# The debug monitor's log tells which scenario runs. Skipped (77) without
# Xvfb or xdotool.
# Usage: xvfb-readtext.sh PELKORA GAME_DIR MONITOR_LIBRARY
set -eu
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
pelkora=$1
game=$2
monitor=$3
. "$(dirname "$0")/../support/xvfb.sh"
xvfb_start 50
x() { DISPLAY=$display xdotool "$@"; }
# seen LOG NAME: whether the game has started scenario NAME.
seen() { grep -q "^SnrFileChange $2\$" "$1" 2>/dev/null; }
# start USER_DIR LOG: the game from its title, and New game once the menu takes it.
start() {
  : >"$2"
  PK_TEST_MONITOR_LOG=$2 DISPLAY=$display SDL_AUDIODRIVER=dummy \
    "$pelkora" --user-dir "$1" --monitor "$monitor" "$game" >"$tmp/out.txt" 2>&1 &
  pid=$!
  for _ in $(seq 60); do
    seen "$2" START && return 0
    click 696 391
    sleep 1
  done
  echo "New game never started START"; exit 1
}
stop() {
  kill -TERM $pid
  wait $pid || { echo "the game ended with status $?"; cat "$tmp/out.txt"; exit 1; }
}

start "$tmp/u1" "$tmp/log1"
for _ in $(seq 240); do
  seen "$tmp/log1" CHAPTER1 && break
  click 400 300
  sleep 0.3
done
seen "$tmp/log1" CHAPTER1 || { echo "clicks did not play START through"; exit 1; }
stop
[ -s "$tmp/u1/SAVE/CONFIG.SAV" ] || { echo "no CONFIG.SAV in the write directory"; exit 1; }

# Shift held, no clicks: the read prologue passes by itself.
start "$tmp/u1" "$tmp/log2"
x keydown shift
for _ in $(seq 60); do
  seen "$tmp/log2" CHAPTER1 && break
  sleep 0.5
done
x keyup shift
seen "$tmp/log2" CHAPTER1 || { echo "Shift did not pass the read text"; exit 1; }
stop

# The same without the flags: Shift passes nothing.
start "$tmp/u3" "$tmp/log3"
x keydown shift
sleep 15
x keyup shift
seen "$tmp/log3" CHAPTER1 && { echo "Shift passed text that was never read"; exit 1; }
stop
echo ok
