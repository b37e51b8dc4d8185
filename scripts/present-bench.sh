#!/bin/sh
# The present-path benchmark on real X servers: a 1920 x 1080 Xvfb for the 1x
# window and full screen, and a second one at 2560 x 1440 for the 2x window
# (1600 x 1200 does not fit on 1920 x 1080), each with openbox, since on a
# bare Xvfb a full-screen window keeps its size.
# Usage: scripts/present-bench.sh PK_PRESENT_BENCH [benchmark options...]
# (exit 77: a tool is missing)
set -u
bench=$1
shift
for tool in Xvfb openbox; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
[ -x "$bench" ] || { echo "$bench is not built"; exit 77; }
# Display numbers of their own (another Xvfb may be running).
free_display() {
  d=$1
  while [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ]; do d=$((d + 1)); done
  echo $d
}
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT
start_x() {  # start_x DISPLAY W H
  Xvfb :$1 -screen 0 "${2}x${3}x24" -nolisten tcp >/dev/null 2>&1 &
  pids="$pids $!"
  sleep 1
  [ -e "/tmp/.X11-unix/X$1" ] || sleep 2
  [ -e "/tmp/.X11-unix/X$1" ] || { echo "Xvfb :$1 did not start"; exit 1; }
  DISPLAY=:$1 openbox >/dev/null 2>&1 &
  pids="$pids $!"
}
D=$(free_display ${PK_XVFB_DISPLAY:-95})
start_x $D 1920 1080
D2=$(free_display $((D + 1)))
start_x $D2 2560 1440
sleep 1
DISPLAY=:$D PK_BENCH_DISPLAY_2X=:$D2 SDL_VIDEODRIVER=x11 "$bench" "$@"
