#!/bin/sh
# The demo in its real window under Xvfb, from its title: the menu shows,
# End asks its question, and yes ends the program with status 0 and no box. The grabbed pictures are kept in OUT_DIR for a
# person to look at. Skipped (77) without Xvfb, xdotool or ffmpeg.
# Usage: xvfb-title.sh PELKORA GAME_DIR OUT_DIR
set -eu
for tool in Xvfb xdotool ffmpeg; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
pelkora=$1
game=$2
out=$3
mkdir -p "$out"
. "$(dirname "$0")/../support/xvfb.sh"
xvfb_start 70
click_pause=0.3
DISPLAY=$display SDL_AUDIODRIVER=dummy "$pelkora" --user-dir "$tmp/u" "$game" >"$tmp/out.txt" 2>&1 &
game_pid=$!
grab() { ffmpeg -loglevel error -y -f x11grab -video_size 800x600 -i "$display+112,84" -frames:v 1 "$out/$1.png"; }
sleep 10
grab xvfb-title-menu
click 696 571
sleep 1.5
grab xvfb-title-question
cmp -s "$out/xvfb-title-menu.png" "$out/xvfb-title-question.png" && { echo "End asked nothing"; exit 1; }
click 310 300
for _ in 1 2 3 4 5 6 7 8 9 10; do
  kill -0 $game_pid 2>/dev/null || break
  sleep 0.5
done
if kill -0 $game_pid 2>/dev/null; then kill -TERM $game_pid; echo "yes did not end the game"; exit 1; fi
wait $game_pid || { echo "the game ended with status $?"; cat "$tmp/out.txt"; exit 1; }
[ ! -s "$tmp/out.txt" ] || { echo "the game wrote:"; cat "$tmp/out.txt"; exit 1; }
echo ok
