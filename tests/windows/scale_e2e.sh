#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on a private X server: the main window at whole-number scales. For each screen
# setting (Xft.dpi 120, 144, 192, 288 through xrdb; QT_FONT_DPI 144, 288; QT_SCALE_FACTOR
# 1.25, 1.5, 2, 3; --scale) the window is 275k x 116k device pixels for k the ratio rounded
# (halves up), its screenshot equals the 1x screenshot enlarged k times with nearest
# neighbour, a title bar drag moves it by what the pointer moved, and a press at device pixel
# (k x + k - 1, k y + k - 1) acts on face pixel (x, y). At 1x also: the chooser lists folders
# and archives together by name, and applying an archive shows its skin.
#
#   scale_e2e.sh VELMORA SHARED_DIR [OUTDIR [DRAG_SOURCE]]
#
# With DRAG_SOURCE (velmora_drag_source), also at 1x: an archive dragged from another program
# and dropped on the window is applied; a text file dropped there is refused and changes
# nothing.
#
# Exits 77 (skipped) when a tool is missing (under CI=true that fails). Leaves its screenshots
# in OUTDIR.
set -uo pipefail

velmora=$1
shared=$2
out=${3:-}
drag_source=${4:-}

source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_require xvfb-run Xvfb xdotool xrdb import convert compare
if [[ -z "${VELMORA_SCALE_E2E_INNER:-}" ]]; then
  # -noreset: without it the server drops its resource database when the last client leaves,
  # so an Xft.dpi merged by xrdb would be gone before the player connects.
  VELMORA_SCALE_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp -noreset" \
    bash "$0" "$@"
fi

work=$(mktemp -d /tmp/velmora-scale-e2e.XXXXXX)
[[ -n "$out" ]] || out=$work
mkdir -p "$out"
vpid=""
cleanup() {
  [[ -n "$vpid" ]] && kill "$vpid" 2>/dev/null
  e2e_cleanup
}
trap cleanup EXIT

e2e_private_session
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME/velmora/skins"
unset QT_SCALE_FACTOR QT_FONT_DPI

# Starts the player with extra environment $1 (space-separated) and arguments $2...; sets
# vpid, win, X, Y, W, H.
start() {
  local envs=$1
  shift
  # shellcheck disable=SC2086
  env $envs "$velmora" --sink null "$@" >"$work/velmora.log" 2>&1 &
  vpid=$!
  win=$(xdotool search --sync --onlyvisible --name '^Velmora$' | head -1)
  [[ -n "$win" ]] || fail "no player window ($envs $*)"
  sleep 1.4  # past the first poll, which puts the knob's dot at the volume
  geometry
}
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$win")"
  W=$WIDTH H=$HEIGHT
}
stop() {
  kill "$vpid" 2>/dev/null
  wait "$vpid" 2>/dev/null
  vpid=""
}
alive() { kill -0 "$vpid" 2>/dev/null; }

# Opens the chooser from the pop-up menu: Options, then Select Skin... in its submenu.
open_chooser() {
  e2e_select_skin "$win"
  chooser=""
  for _ in $(seq 60); do
    chooser=$(xdotool search --onlyvisible --name '^Skins$' 2>/dev/null | head -1)
    [[ -n "$chooser" ]] && break
    sleep 0.05
  done
  [[ -n "$chooser" ]] || fail "the chooser did not open"
}

start "QT_SCALE_FACTOR=1"
[[ "$W"x"$H" == 275x116 ]] || fail "at 1x the window is ${W}x$H"
import -window "$win" "$out/scale-1x.png"

# The chooser at 1x: two folders and two archives, listed together by name.
skins=$shared/realskins
if [[ -d "$skins/skins/alien" && -f "$skins/wsz/Azenis.zip" ]]; then
  ln -s "$skins/skins/alien" "$XDG_DATA_HOME/velmora/skins/alien"
  ln -s "$skins/skins/royal" "$XDG_DATA_HOME/velmora/skins/royal"
  cp "$skins/wsz/Azenis.zip" "$XDG_DATA_HOME/velmora/skins/Azenis.zip"
  cp "$skins/wsz/Digitanium.zip" "$XDG_DATA_HOME/velmora/skins/digitanium.WSZ"
  # entry: row, the unpacked folder whose cells must then show
  for pick in "2 azenis" "4 royal" "3 digitanium" "1 alien"; do
    read -r row folder <<<"$pick"
    open_chooser
    sleep 0.2
    xdotool mousemove --window "$chooser" 40 8 click 1
    xdotool key --window "$chooser" --repeat "$row" --delay 5 Down
    xdotool mousemove --window "$chooser" 40 235 click 1
    sleep 0.5
    alive || fail "the player is gone after row $row"
    import -window "$win" "$out/chooser-$row.png"
    # The play button (39, 88) shows the skin's cbuttons cell (23, 0, 22 x 18).
    file=$(find -L "$skins/skins/$folder" -maxdepth 1 -type f -iname cbuttons.bmp | head -1)
    convert "$file" -alpha off -crop "22x18+23+0" +repage "$work/want.png"
    convert "$out/chooser-$row.png" -crop "22x18+39+88" +repage "$work/got.png"
    diff=$(compare -metric AE "$work/want.png" "$work/got.png" null: 2>&1)
    [[ "$diff" == 0 ]] || fail "row $row does not show $folder ($diff pixels differ)"
    echo "chooser row $row shows $folder"
  done
fi

# Real drops (XDND) from another program: press on its window, carry the file over the
# player's face, release there.
check_play_button() {  # screenshot, folder of the skin expected
  local file
  file=$(find -L "$2" -maxdepth 1 -type f -iname cbuttons.bmp | head -1)
  convert "$file" -alpha off -crop "22x18+23+0" +repage "$work/want.png"
  convert "$1" -crop "22x18+39+88" +repage "$work/got.png"
  [[ "$(compare -metric AE "$work/want.png" "$work/got.png" null: 2>&1)" == 0 ]]
}
drop() {  # file; prints the drag source's answer
  "$drag_source" "$1" >"$work/drag.out" 2>"$work/drag.log" &
  local spid=$! sid=""
  sid=$(xdotool search --sync --onlyvisible --name '^velmora-drag-source$' | head -1)
  sleep 0.3
  xdotool mousemove --window "$sid" 60 40 mousedown 1
  sleep 0.2
  eval "$(xdotool getwindowgeometry --shell "$win")"
  for f in 0.2 0.4 0.6 0.8 1.0; do
    xdotool mousemove "$(awk -v a=60 -v b=$((X + 100)) -v f=$f 'BEGIN{printf "%d", a + (b - a) * f}')" \
      "$(awk -v a=40 -v b=$((Y + 60)) -v f=$f 'BEGIN{printf "%d", a + (b - a) * f}')"
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
  for _ in $(seq 80); do kill -0 "$spid" 2>/dev/null || break; sleep 0.05; done
  kill "$spid" 2>/dev/null
  wait "$spid" 2>/dev/null
  cat "$work/drag.out"
}
if [[ -n "$drag_source" && -x "$drag_source" && -f "$skins/wsz/Digitanium.zip" ]]; then
  cp "$skins/wsz/Digitanium.zip" "$work/Dropped Skin.wsz"
  echo "not a skin" >"$work/notes.txt"
  import -window "$win" "$work/before-drop.png"
  answer=$(drop "$work/notes.txt")
  [[ "$answer" == ignored ]] || fail "a dropped text file was taken ($answer)"
  import -window "$win" "$work/after-text-drop.png"
  [[ "$(compare -metric AE "$work/before-drop.png" "$work/after-text-drop.png" null: 2>&1)" == 0 ]] ||
    fail "a dropped text file changed the window"
  answer=$(drop "$work/Dropped Skin.wsz")
  [[ "$answer" == copy ]] || fail "the dropped archive was refused ($answer)"
  sleep 0.3
  import -window "$win" "$out/dropped.png"
  check_play_button "$out/dropped.png" "$skins/skins/digitanium" ||
    fail "the dropped archive's skin is not shown"
  alive || fail "the player is gone after the drop"
  echo "drops: a text file is refused, a dropped archive is applied"
fi
stop

# setting, k. The screen's dpi reaches Qt from the resource database (xrdb:) or from
# QT_FONT_DPI (QT_FONT_DPI=); both are tried.
cases=("xrdb:120 1" "xrdb:144 2" "xrdb:192 2" "xrdb:288 3" "QT_FONT_DPI=144 2"
  "QT_FONT_DPI=288 3" "QT_SCALE_FACTOR=1.25 1"
  "QT_SCALE_FACTOR=1.5 2" "QT_SCALE_FACTOR=2 2" "QT_SCALE_FACTOR=3 3" "arg:3 3")
for c in "${cases[@]}"; do
  read -r setting k <<<"$c"
  envs="" args=()
  case $setting in
    xrdb:*)
      echo "Xft.dpi: ${setting#xrdb:}" | xrdb -merge
      [[ "$(xrdb -query)" == *"Xft.dpi:"*"${setting#xrdb:}"* ]] ||
        fail "$setting: the server did not keep Xft.dpi"
      ;;
    arg:*) args=(--scale "${setting#arg:}") ;;
    *) envs=$setting ;;
  esac
  start "$envs" "${args[@]}"
  [[ $setting == xrdb:* ]] && xrdb -remove
  name=${setting//[:=]/-}
  [[ "$W"x"$H" == $((275 * k))x$((116 * k)) ]] || fail "$setting: the window is ${W}x$H, not k=$k"
  import -window "$win" "$out/scale-$name.png"
  convert "$out/scale-1x.png" -filter point -resize "$((k * 100))%" "$work/want.png"
  diff=$(compare -metric AE "$work/want.png" "$out/scale-$name.png" null: 2>&1)
  [[ "$diff" == 0 ]] || fail "$setting: $diff pixels differ from the 1x face enlarged $k times"

  # A title bar drag from the last device pixel of face pixel (100, 5).
  x0=$X y0=$Y
  xdotool mousemove --window "$win" $((100 * k + k - 1)) $((5 * k)) mousedown 1
  sleep 0.2
  for step in 1 2 3; do xdotool mousemove_relative -- 10 6; sleep 0.15; done
  xdotool mouseup 1
  sleep 0.3
  geometry
  [[ "$((X - x0)),$((Y - y0))" == "30,18" ]] || fail "$setting: the drag moved the window by $((X - x0)),$((Y - y0))"
  [[ "$W"x"$H" == $((275 * k))x$((116 * k)) ]] || fail "$setting: after the drag the window is ${W}x$H"

  # Face pixel (273, 12) is the title bar beside the close button (264..272, 4..12).
  xdotool mousemove --window "$win" $((273 * k)) $((12 * k + k - 1)) click 1
  sleep 0.3
  alive || fail "$setting: a press beside the close button closed the player"
  xdotool mousemove --window "$win" $((272 * k + k - 1)) $((12 * k + k - 1)) click 1
  for _ in $(seq 60); do alive || break; sleep 0.05; done
  alive && fail "$setting: a press on the close button's last device pixel did not close"
  wait "$vpid" 2>/dev/null
  vpid=""
  echo "$setting: ${W}x$H, face enlarged $k times pixel for pixel"
done
echo "screenshots: $out"
echo "PASS"
