#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end under private weston compositors, with Qt's wayland platform.
# - Headless weston (outputs at 1x and 2x, and --scale 2 on 1x): the player runs, says once
#   on stderr what Wayland cannot do, and its face is on the compositor's screenshot at
#   275 x 116 (550 x 232 at 2x), pixel for pixel the 1x face enlarged.
# - Weston's X11 back end on Xvfb, for a seat with a pointer and a keyboard: a drag on the
#   title bar moves the window through the compositor by what the pointer moved, and the
#   S key toggles shuffle; at 2x a press at device pixel (2x + 1, 2y + 1) acts on (x, y).
# The 1x face to look for is taken from the player on the X server first.
#
#   wayland_e2e.sh VELMORA FIND_IMAGE [OUTDIR]
#
# Exits 77 (skipped) when weston, Xvfb, xdotool, ImageMagick or Qt's wayland platform is not
# installed (under CI=true that fails); a weston that does not start is a failure.
set -uo pipefail
velmora=$1
find_image=$2
out=${3:-}
source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_require weston weston-screenshooter xvfb-run Xvfb xdotool xwininfo import convert compare
if [[ -z "${VELMORA_WAYLAND_E2E_INNER:-}" ]]; then
  VELMORA_WAYLAND_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1700x1100x24 -nolisten tcp" \
    bash "$0" "$@"
fi

work=$(mktemp -d /tmp/velmora-wayland-e2e.XXXXXX)
[[ -n "$out" ]] || out=$work
mkdir -p "$out"
wpid="" vpid=""
stop_player() { [[ -n "$vpid" ]] && kill "$vpid" 2>/dev/null && wait "$vpid" 2>/dev/null; vpid=""; }
stop_weston() { [[ -n "$wpid" ]] && kill "$wpid" 2>/dev/null && wait "$wpid" 2>/dev/null; wpid=""; }
cleanup() {
  stop_player
  stop_weston
  [[ "$out" == "$work" ]] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- player log"; cat "$work/velmora.log" 2>/dev/null
  echo "--- weston log"; tail -20 "$work/weston.log" 2>/dev/null
  exit 1
}
e2e_private_session
export XDG_DATA_HOME=$work/data
unset QT_SCALE_FACTOR QT_FONT_DPI

# The 1x face below its title bar (which shows the window's focus) and left of the volume knob
# (whose dot follows the first poll), from the X server.
"$velmora" --sink null >"$work/velmora.log" 2>&1 &
vpid=$!
win=$(xdotool search --sync --onlyvisible --name '^Velmora$' | head -1)
[[ -n "$win" ]] || fail "no player window on the X server"
# Painted once two screenshots in a row agree.
import -window "$win" "$work/x11-prev.png"
for _ in $(seq 20); do
  sleep 0.2
  import -window "$win" "$work/x11.png"
  [[ "$(compare -metric AE "$work/x11-prev.png" "$work/x11.png" null: 2>&1)" == 0 ]] && break
  mv "$work/x11.png" "$work/x11-prev.png"
done
stop_player
convert "$work/x11.png" -crop 220x100+0+16 +repage "$work/face-1.png"
convert "$work/face-1.png" -filter point -resize 200% "$work/face-2.png"
cp "$work/x11.png" "$out/x11-reference.png"

# Starts weston with $@ on socket velmora-test; waits for the socket.
start_weston() {
  weston --socket=velmora-test --idle-time=0 --use-pixman "$@" >"$work/weston.log" 2>&1 &
  wpid=$!
  for _ in $(seq 50); do [[ -S "$XDG_RUNTIME_DIR/velmora-test" ]] && return 0; sleep 0.1; done
  fail "weston did not start ($*)"
}
start_player() {
  WAYLAND_DISPLAY=velmora-test QT_QPA_PLATFORM=wayland "$velmora" --sink null "$@" \
    >"$work/velmora.log" 2>&1 &
  vpid=$!
  sleep 2
  if ! kill -0 "$vpid" 2>/dev/null; then
    grep -q 'platform plugin "wayland"' "$work/velmora.log" &&
      e2e_skip "Qt's wayland platform is not installed"
    fail "the player ended under weston"
  fi
  local n
  n=$(grep -c '^velmora: on Wayland the window cannot be kept off the taskbar or above other windows' \
    "$work/velmora.log")
  [[ "$n" == 1 ]] || fail "the Wayland notice came $n times"
}

# ---- Headless: the face at 1x and 2x on the compositor's own screenshot ----
for c in "1 1" "2 2" "1 2 --scale 2"; do
  read -r output k args <<<"$c"
  start_weston --backend=headless-backend.so --debug --width=800 --height=500 --scale="$output"
  # shellcheck disable=SC2086
  start_player $args
  name="headless-${output}x${args:+-scale}"
  where=""
  for _ in $(seq 10); do
    rm -f "$work"/wayland-screenshot-*.png
    (cd "$work" && WAYLAND_DISPLAY=velmora-test weston-screenshooter) || fail "no screenshot"
    shot=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -1)
    [[ -n "$shot" ]] || fail "weston wrote no screenshot"
    mv "$shot" "$out/$name.png"
    where=$("$find_image" "$out/$name.png" "$work/face-$k.png") && break
    sleep 0.3
  done
  [[ -n "$where" ]] || fail "output ${output}x ${args}: the face at ${k}x is not on the screen"
  echo "headless output ${output}x ${args}: face at $where, $((275 * k)) x $((116 * k)), pixel for pixel"
  stop_player
  stop_weston
  rm -f "$XDG_RUNTIME_DIR"/velmora-test*
done

# ---- Weston on the X server: a real pointer and keyboard ----
# Sets wid to weston's own window on the X server.
find_weston_window() {
  wid=""
  for _ in $(seq 30); do
    wid=$(xwininfo -root -tree | awk '/Weston Compositor/ {print $1; exit}')
    [[ -n "$wid" ]] && break
    sleep 0.1
  done
}
start_weston --backend=x11-backend.so --width=800 --height=500
find_weston_window
[[ -n "$wid" ]] || fail "no weston window on the X server"
start_player
shot() {
  xdotool mousemove --window "$wid" 790 490
  sleep 0.3
  import -window "$wid" "$out/$1.png"
  "$find_image" "$out/$1.png" "$work/face-1.png"
}
read -r fx fy <<<"$(shot x11-before)" || true
[[ -n "${fy:-}" ]] || fail "the face is not on weston's output"
wy=$((fy - 16))
xdotool mousemove --window "$wid" $((fx + 100)) $((wy + 5))
sleep 0.3
xdotool mousedown 1
sleep 0.2
for _ in 1 2 3 4; do xdotool mousemove_relative -- 10 8; sleep 0.1; done
xdotool mouseup 1
sleep 0.3
read -r gx gy <<<"$(shot x11-after-drag)" || true
[[ -n "${gy:-}" ]] || fail "after the drag the face is not on weston's output"
[[ "$((gx - fx)),$((gy - fy))" == "40,32" ]] ||
  fail "the title bar drag moved the window by $((gx - fx)),$((gy - fy)), not 40,32"
echo "title bar drag: the compositor moved the window by 40,32"

# S toggles shuffle: the toggle's place (164, 89)-(210, 104) changes, and comes back.
crop="46x15+$((gx + 164))+$((gy - 16 + 89))"
convert "$out/x11-after-drag.png" -crop "$crop" +repage "$work/shuffle-off.png"
xdotool windowfocus "$wid" 2>/dev/null
xdotool key s
shot x11-shuffle-on >/dev/null
convert "$out/x11-shuffle-on.png" -crop "$crop" +repage "$work/shuffle-on.png"
diff=$(compare -metric AE "$work/shuffle-off.png" "$work/shuffle-on.png" null: 2>&1)
[[ "$diff" != 0 ]] || fail "the S key did not change the shuffle toggle"
xdotool key s
shot x11-shuffle-off >/dev/null
convert "$out/x11-shuffle-off.png" -crop "$crop" +repage "$work/shuffle-back.png"
diff=$(compare -metric AE "$work/shuffle-off.png" "$work/shuffle-back.png" null: 2>&1)
[[ "$diff" == 0 ]] || fail "a second S did not turn shuffle off again ($diff pixels)"
echo "keys: S toggles shuffle on and off"
stop_player
stop_weston
rm -f "$XDG_RUNTIME_DIR"/velmora-test*

# At 2x a press lands on the face pixel whose block holds it: the close button's last device
# pixel closes (Qt's widgets see (272.5, 12.5) rounded up to the title bar beside it). The
# pixel beside it is the title bar, whose press hands a drag to the compositor, so that side
# is checked under Xvfb only.
start_weston --backend=x11-backend.so --width=800 --height=500 --scale=2
find_weston_window
[[ -n "$wid" ]] || fail "no weston window on the X server at 2x"
start_player
# The pointer enters weston's new window afresh, so that weston follows it from there.
xdotool mousemove 1650 1050
sleep 0.3
xdotool mousemove --window "$wid" 1590 990
sleep 0.3
import -window "$wid" "$out/x11-2x.png"
read -r fx fy <<<"$("$find_image" "$out/x11-2x.png" "$work/face-2.png")" || true
[[ -n "${fy:-}" ]] || fail "the 2x face is not on weston's output"
wy=$((fy - 32))
# The pointer settles in the compositor before the press.
xdotool mousemove --window "$wid" $((fx + 272 * 2 + 1)) $((wy + 12 * 2 + 1))
sleep 0.3
xdotool click 1
for _ in $(seq 40); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$vpid" 2>/dev/null; then
  # Where the face is now tells a press that landed beside the button (the title bar's drag
  # moves the window) from one that never arrived.
  xdotool mousemove --window "$wid" 1590 990
  sleep 0.3
  import -window "$wid" "$out/x11-2x-after.png"
  read -r ax ay <<<"$("$find_image" "$out/x11-2x-after.png" "$work/face-2.png")" || true
  # A window gone with the process still there is a player that hangs in its teardown.
  [[ -n "${ay:-}" ]] || fail "at 2x the close button closed the window, but the player did" \
    "not end within 2 s"
  fail "at 2x a press on the close button's last device pixel did not close" \
    "(pressed at $((fx + 272 * 2 + 1)),$((wy + 12 * 2 + 1)); the face was at $fx,$fy and is now at ${ax:-?},${ay:-?})"
fi
wait "$vpid" 2>/dev/null
status=$?
vpid=""
[[ "$status" == 0 ]] || fail "at 2x the player closed by its button ended with status $status"
echo "2x: presses map to the face grid by device pixel"
echo "screenshots: $out"
echo PASS
