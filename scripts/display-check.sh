#!/bin/sh
# The real window under Xvfb with a window manager (openbox), and under
# Weston's X11 backend for Wayland, checked with screenshots and xdotool.
# Usage: scripts/display-check.sh PELKORA GAME_DIR   (exit 77: a tool is missing)
set -u
pelkora=$1
game=$2
for tool in Xvfb openbox xdotool ffmpeg python3; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
# A display number of its own (another Xvfb may be running).
D=${PK_XVFB_DISPLAY:-93}
while [ -e "/tmp/.X11-unix/X$D" ] || [ -e "/tmp/.X$D-lock" ]; do D=$((D + 1)); done
runs=0
failures=0
xpid=""; wmpid=""; gpid=""
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
}
# PK_SHOTS=DIR keeps the screenshots there for a person to look at.
trap 'cleanup; [ -n "${PK_SHOTS:-}" ] && mkdir -p "$PK_SHOTS" && cp "$tmp"/*.png "$PK_SHOTS"/ 2>/dev/null; rm -rf "$tmp"' EXIT
check() {  # check NAME CONDITION-RESULT(0/1) DETAIL
  if [ "$2" = 0 ]; then echo "ok   $1 ($3)"; else echo "FAIL $1 ($3)"; failures=$((failures + 1)); fi
}
start_x() {
  W=$1; H=$2
  Xvfb :$D -screen 0 "${W}x${H}x24" -nolisten tcp >/dev/null 2>&1 & xpid=$!
  sleep 1
  kill -0 "$xpid" 2>/dev/null || { echo "Xvfb :$D did not start"; exit 1; }
  sleep 1
  DISPLAY=:$D openbox >/dev/null 2>&1 & wmpid=$!
  sleep 1
}
stop_x() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null; gpid=""
  kill "$wmpid" "$xpid" 2>/dev/null; wait 2>/dev/null; wmpid=""; xpid=""
}
start_game() {  # start_game OPTIONS...: runs until killed (or 2000 frames)
  runs=$((runs + 1))
  DISPLAY=:$D SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$pelkora" --user-dir "$tmp/u$runs" --frames 2000 "$@" "$game" \
    >"$tmp/game.log" 2>&1 & gpid=$!
  win=$(DISPLAY=:$D timeout 15 xdotool search --sync --onlyvisible --pid "$gpid" | head -1)
  [ -n "$win" ] || { echo "FAIL no window ($(head -3 "$tmp/game.log"))"; failures=$((failures + 1)); win=0; }
  sleep 2
}
geometry() {  # the window's client size as WxH
  DISPLAY=:$D xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}
grab() {  # grab FILE: the whole screen as raw RGB (and FILE.png to look at)
  ffmpeg -loglevel error -f x11grab -draw_mouse 1 -video_size "${W}x${H}" -i ":$D" -frames:v 1 -y "$1.png"
  ffmpeg -loglevel error -i "$1.png" -f rawvideo -pix_fmt rgb24 -y "$1.raw"
}
# Pixels of a grab: lit (not black) pixels in a rectangle.
lit() {  # lit FILE X Y W H
  python3 - "$1.raw" "$W" "$2" "$3" "$4" "$5" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
sw, x0, y0, w, h = map(int, sys.argv[2:])
n = 0
for y in range(y0, y0 + h):
    row = data[(y * sw + x0) * 3:(y * sw + x0 + w) * 3]
    n += sum(1 for i in range(0, len(row), 3) if row[i] | row[i + 1] | row[i + 2] > 16)
print(n)
PY
}

# Where the game's 800 x 600 picture (raw RGB) lies in a grab at scale 2, and
# how it is shown there: prints "found X,Y UNIFORM SAME LIT", UNIFORM the
# share (per mille) of game pixels shown as a 2 x 2 block of one colour (what
# nearest scaling at a whole scale gives; a linear filter blurs every edge),
# SAME the share equal to the game's own pixel, LIT the lit game pixels; or
# "missing - 0 0 0" when the picture lies nowhere.
sharp() {  # sharp GRAB GRAB_W GRAB_H PICTURE
  python3 - "$@" <<'PY'
import random, sys
grab = open(sys.argv[1], 'rb').read()
gw, gh = int(sys.argv[2]), int(sys.argv[3])
try:
    pic = open(sys.argv[4], 'rb').read()
except OSError:
    pic = b''
PW, PH, S, TOL = 800, 600, 2, 12
if len(pic) < PW * PH * 3 or len(grab) < gw * gh * 3 or gw < PW * S or gh < PH * S:
    print("missing - 0 0 0")
    sys.exit(0)
def g(x, y):
    i = (y * gw + x) * 3
    return grab[i], grab[i + 1], grab[i + 2]
def p(x, y):
    i = (y * PW + x) * 3
    return pic[i], pic[i + 1], pic[i + 2]
def near(a, b):
    return abs(a[0] - b[0]) <= TOL and abs(a[1] - b[1]) <= TOL and abs(a[2] - b[2]) <= TOL
# Samples on the picture's edges (a flat sky fits a shifted place too), in
# random order, so that a part of the picture that moved since the game saved
# it cannot hide the place.
def edge(x, y):
    a, b, c = p(x, y), p(x + 1, y), p(x, y + 1)
    return max(max(abs(a[i] - b[i]), abs(a[i] - c[i])) for i in range(3)) > 48
samples = [(x, y) for y in range(0, PH - 1, 3) for x in range(0, PW - 1, 3) if edge(x, y)]
if len(samples) < 50:
    samples = [(x, y) for y in range(7, PH, 30) for x in range(5, PW, 40)]
random.Random(1).shuffle(samples)
samples = samples[:300]
limit = len(samples) // 5
def fits(ox, oy):
    n = 0
    for k, (x, y) in enumerate(samples):
        if not near(g(ox + S * x, oy + S * y), p(x, y)):
            n += 1
            if n > limit or (k < 12 and n >= 10):
                return False
    return True
at = next(((ox, oy) for oy in range(gh - PH * S + 1) for ox in range(gw - PW * S + 1) if fits(ox, oy)), None)
if at is None:
    print("missing - 0 0 0")
    sys.exit(0)
ox, oy = at
uniform = same = lit = 0
for y in range(PH):
    for x in range(PW):
        block = [g(ox + S * x + dx, oy + S * y + dy) for dy in (0, 1) for dx in (0, 1)]
        uniform += all(near(b, block[0]) for b in block)
        same += near(block[0], p(x, y))
        lit += sum(block[0]) > 48
n = PW * PH
print("found %d,%d %d %d %d" % (ox, oy, uniform * 1000 // n, same * 1000 // n, lit))
PY
}
# The number of the newest picture the game saved as PREFIX-#.png (0 for none).
# Weston's own output window, wherever it lies, as X, Y, W, H (its WM_CLASS
# is "weston-1", "Weston Compositor"; xdotool's --name does not find it).
weston_window() {
  unset X Y WIDTH HEIGHT
  eval "$(DISPLAY=:$D xdotool search --classname '^weston' getwindowgeometry --shell 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  X=${X:-0}; Y=${Y:-0}; W=${WIDTH:-2000}; H=${HEIGHT:-1500}
}
grab_weston() {  # grab_weston NAME: Weston's window as NAME.png and raw RGB NAME.raw
  ffmpeg -loglevel error -f x11grab -draw_mouse 0 -video_size "${W}x${H}" -i ":$D+$X,$Y" -frames:v 1 -y "$tmp/$1.png"
  ffmpeg -loglevel error -i "$tmp/$1.png" -f rawvideo -pix_fmt rgb24 -y "$tmp/$1.raw"
}
# The mean of the channels of a rectangle of a raw RGB grab, 0..255.
brightness() {  # brightness RAW RAW_W X Y W H
  python3 - "$@" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
sw, x0, y0, w, h = map(int, sys.argv[2:])
total = sum(sum(data[(y * sw + x0) * 3:(y * sw + x0 + w) * 3]) for y in range(y0, y0 + h))
print(total // max(1, w * h * 3))
PY
}
newest_shot() {
  ls "$tmp"/"$1"-*.png 2>/dev/null | sed -n "s|.*/$1-0*\([0-9][0-9]*\)\.png\$|\1|p" | sort -n | tail -1 | grep . || echo 0
}
# 1. --zoom 2 on a 2560 x 1440 screen: a 1600 x 1200 window; a right click
#    through the 2x mapping hides the message window.
start_x 2560 1440
# The demo opens at its title; its story (message window, the game's cursors) starts in START.
start_game --zoom 2 --window --scenario START
g=$(geometry); [ "$g" = 1600x1200 ]; check "zoom 2 window" $? "$g"
sleep 4
eval "$(DISPLAY=:$D xdotool getwindowgeometry --shell "$win")"
grab "$tmp/zoom2-before"
DISPLAY=:$D xdotool mousemove $((X + 800)) $((Y + 600)) click 3
sleep 1
grab "$tmp/zoom2-after"
# The message window sits in the lower quarter of the picture.
before=$(lit "$tmp/zoom2-before" $((X)) $((Y + 900)) 1600 300)
after=$(lit "$tmp/zoom2-after" $((X)) $((Y + 900)) 1600 300)
[ "$after" -lt "$before" ]; check "2x click answered" $? "message area lit $before, after $after"
stop_x

# 2. Full screen on 1920 x 1080: 240-pixel bars; with --integer-scale 800 x 600 centred.
start_x 1920 1080
start_game --fullscreen --scenario START
DISPLAY=:$D xdotool mousemove 960 540
sleep 1
grab "$tmp/full"
bars=$(( $(lit "$tmp/full" 0 0 238 1080) + $(lit "$tmp/full" 1682 0 238 1080) ))
pic=$(lit "$tmp/full" 240 0 1440 1080)
[ "$bars" -lt 200 ] && [ "$pic" -gt 10000 ]; check "full screen bars" $? "lit in bars $bars, in picture $pic"
# The game's cursor over the dark bar, at the picture's scale 1.8 rounded to 2: the
# arrow (white inside) or, while a message waits, the pulsing disc; X's own
# cursor is far smaller than either.
DISPLAY=:$D xdotool mousemove 100 500
sleep 1
grab "$tmp/cursor"
wh=$(lit "$tmp/cursor" 60 460 80 80)
[ "$wh" -gt 150 ]; check "game cursor shown" $? "lit pixels under the pointer $wh"
stop_x
start_x 1920 1080
start_game --fullscreen --integer-scale
grab "$tmp/integer"
out=$(( $(lit "$tmp/integer" 0 0 1920 238) + $(lit "$tmp/integer" 0 842 1920 238) + $(lit "$tmp/integer" 0 240 558 600) + $(lit "$tmp/integer" 1362 240 558 600) ))
pic=$(lit "$tmp/integer" 560 240 800 600)
[ "$out" -lt 200 ] && [ "$pic" -gt 5000 ]; check "integer scale centred" $? "lit outside $out, inside $pic"
stop_x

# 3. F11 twice gives the 800 x 600 window back.
start_x 1024 768
start_game --window
DISPLAY=:$D xdotool windowactivate --sync "$win" key F11
sleep 1
DISPLAY=:$D xdotool key F11
sleep 1
g=$(geometry); [ "$g" = 800x600 ]; check "F11 twice" $? "$g"
stop_x

# 4. Wayland: Weston's X11 backend inside Xvfb, the engine on SDL's Wayland driver.
#    Weston's --width/--height are in its own units, so its X window is
#    2000 x 1500 at both scales and lies whole on the 2200 x 1700 screen.
if command -v weston >/dev/null 2>&1; then
  for scale in 1 2; do
    Xvfb :$D -screen 0 2200x1700x24 -nolisten tcp >/dev/null 2>&1 & xpid=$!
    sleep 1
    export XDG_RUNTIME_DIR="$tmp/run$scale"; mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
    DISPLAY=:$D weston --backend=x11-backend.so --socket=pk-wl --width=$((2000 / scale)) --height=$((1500 / scale)) \
      --scale=$scale >"$tmp/weston.log" 2>&1 & wmpid=$!
    sleep 3
    # Scale 1: F11 puts the game in full screen, where its picture covers Weston's whole output,
    # and F11 again gives the window back; scale 2: a 1x window whose drawable has twice the
    # pixels, shown sharp. The game saves its own picture after every frame from 200 on (the
    # title has come to rest by then), and Weston's window is grabbed while it runs and compared
    # with the pictures of the frames around the grab.
    frames=265; [ $scale = 1 ] && frames=500
    WAYLAND_DISPLAY=pk-wl SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy PK_REPORT_RENDERER=1 \
      timeout 300 "$pelkora" --user-dir "$tmp/wl$scale" --frames $frames --shot "200-260:$tmp/wl$scale-#.png" \
      --window "$game" >"$tmp/wl.log" 2>&1 &
    wlpid=$!
    if [ $scale = 1 ]; then
      sleep 4
      weston_window
      # The pointer in Weston's window gives the game the keyboard.
      DISPLAY=:$D xdotool mousemove $((X + W / 2)) $((Y + H / 2)); sleep 0.5
      DISPLAY=:$D xdotool key F11; sleep 2; grab_weston wl-full
      DISPLAY=:$D xdotool key F11; sleep 2; grab_weston wl-back
      # Weston's grey desktop at the output's left edge, or the game's night sky over it.
      full=$(brightness "$tmp/wl-full.raw" "$W" 0 60 40 $((H - 120)))
      back=$(brightness "$tmp/wl-back.raw" "$W" 0 60 40 $((H - 120)))
      [ "$full" -lt 80 ] && [ "$back" -gt 100 ]
      check "wayland F11 full screen and back" $? "left edge of Weston's output: brightness $full in full screen, $back after F11 again"
    fi
    n=0; while [ "$(newest_shot wl$scale)" -lt 230 ] && [ $n -lt 2400 ] && kill -0 $wlpid 2>/dev/null; do
      sleep 0.1; n=$((n + 1))
    done
    weston_window
    first=$(newest_shot wl$scale)
    grab_weston wayland-$scale
    last=$(newest_shot wl$scale)
    wait $wlpid; rc=$?
    grep -q "video driver wayland" "$tmp/wl.log"; wl=$?
    [ $rc = 0 ] && [ $wl = 0 ]; check "wayland scale $scale runs and exits 0" $? "exit $rc; $(grep pelkora: "$tmp/wl.log" | tr '\n' ' ')"
    if [ $scale = 2 ]; then
      grep -q "window 800x600, drawable 1600x1200" "$tmp/wl.log"; check "wayland scale 2 drawable" $? "$(grep window "$tmp/wl.log")"
      result="missing - 0 0 0"; f=$((first - 1))
      while [ $f -le $((last + 1)) ] && [ "${result%% *}" = missing ]; do
        shot=$(ls "$tmp"/wl2-*.png 2>/dev/null | grep -E "wl2-0*$f\.png\$" | head -1)
        if [ -n "$shot" ]; then
          ffmpeg -loglevel error -i "$shot" -f rawvideo -pix_fmt rgb24 -y "$tmp/wl-shot.raw"
          result="$(sharp "$tmp/wayland-2.raw" "$W" "$H" "$tmp/wl-shot.raw") frame $f"
        fi
        f=$((f + 1))
      done
      set -- $result
      [ "$1" = found ] && [ "$3" -ge 990 ] && [ "$4" -ge 990 ] && [ "$5" -gt 100000 ]
      check "wayland scale 2 sharp" $? "game picture (frame $7) at $2 in Weston's ${W}x${H} window; per mille of its pixels shown as uniform 2x2 blocks $3, equal to the game's own $4; $5 lit"
      rm -f "$tmp"/wl2-*.png "$tmp"/wl1-*.png
    fi
    stop_x
  done
fi
echo "$failures failed"
[ "$failures" = 0 ]
