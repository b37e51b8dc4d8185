# Sourced by the tests of the real window: `xvfb_start N` starts a 1024 × 768
# Xvfb on the first free display from N, ended with the script together with
# the temporary directory $tmp; `click X Y` clicks game point (X, Y) in the
# window, which the screen without a window manager centres, so its client
# area starts at (112, 84); $click_pause is the pause between its steps.
xvfb_start() {
  n=$1
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  display=:$n
  tmp=$(mktemp -d)
  Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
  sleep 1
  # The game is ended by signals here; leaks at such an end are not the test's.
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
  export ASAN_OPTIONS
}
click() {
  DISPLAY=$display xdotool mousemove $((112 + $1)) $((84 + $2)); sleep "${click_pause:-0.1}"
  DISPLAY=$display xdotool mousedown 1; sleep "${click_pause:-0.1}"
  DISPLAY=$display xdotool mouseup 1; sleep "${click_pause:-0.1}"
}
