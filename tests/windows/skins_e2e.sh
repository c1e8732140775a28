#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the skin chooser and the about box on a private X server. Opens the chooser
# from the main window's pop-up menu with the pointer, applies every skin of the shared skins
# folder one after another (and "none" last), and checks each time that the program lives,
# shows no error box and draws the skin's own cells where the layout puts them. Then opens
# the about box, tries Escape, closes it with OK, and quits through the skin's close button.
#
#   skins_e2e.sh VELMORA DISCGEN SHARED_DIR [OUTDIR]
#
# Exits 77 (skipped) when the shared skins or a tool are missing (a tool under CI=true fails).
# Leaves one screenshot per skin in OUTDIR (default: a temporary folder, printed at the end).
set -uo pipefail

velmora=$1
discgen=$2
shared=$3
out=${4:-}
skins=$shared/realskins/skins

source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
e2e_require xvfb-run Xvfb openbox xdotool xprop import convert compare identify
if [[ ! -d "$skins" ]]; then
  echo "SKIP: no shared skins at $skins"
  exit 77
fi

# Run the rest on a private X server.
if [[ -z "${VELMORA_SKINS_E2E_INNER:-}" ]]; then
  VELMORA_SKINS_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" \
    bash "$0" "$@"
fi

work=$(mktemp -d /tmp/velmora-skins-e2e.XXXXXX)
[[ -n "$out" ]] || out=$work
mkdir -p "$out"
trap e2e_cleanup EXIT

# Private session; the skins directory is the default one, under a private XDG_DATA_HOME.
e2e_private_session
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME/velmora"
ln -s "$skins" "$XDG_DATA_HOME/velmora/skins"

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.3

"$discgen" --out "$work/disc" --tracks 5,5 >/dev/null || fail "velmora-discgen failed"
"$velmora" --disc "$work/disc/disc.cue" --sink null >"$work/velmora.log" 2>&1 &
vpid=$!
pids+=($vpid)

main=$(xdotool search --sync --onlyvisible --name '^Velmora$' | head -1)
[[ -n "$main" ]] || fail "no player window"
sleep 1.5  # past the first poll: the disc's title and time are shown

alive() { kill -0 "$vpid" 2>/dev/null || fail "the player is gone ($*)"; }
# Visible windows of ours with exactly this name.
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
# Waits up to $2 seconds for a visible window named $1 (to appear, or with "gone" to go).
wait_window() {
  local name=$1 limit=$2 want=${3:-shown}
  for _ in $(seq $((limit * 20))); do
    local found
    found=$(windows_named "$name" | head -1)
    if [[ "$want" == shown && -n "$found" ]]; then echo "$found"; return 0; fi
    if [[ "$want" == gone && -z "$found" ]]; then return 0; fi
    alive "waiting for $name"
    sleep 0.05
  done
  return 1
}
popups() { e2e_popups "$main"; }
# Opens the pop-up menu with a right click on a free spot of the skin.
open_menu() {
  xdotool mousemove --window "$main" 100 62 click 3
  for _ in $(seq 40); do
    [[ -n "$(popups)" ]] && return 0
    sleep 0.05
  done
  fail "the pop-up menu did not open"
}
# Opens the chooser from the pop-up menu.
open_chooser() {
  e2e_select_skin "$main"
  chooser=$(wait_window Skins 3) || fail "the skin chooser did not open"
}
# Checks that the window shows a cell of a skin file: file, cell x y w h, window x y.
check_cell() {
  local folder=$1 file=$2 cx=$3 cy=$4 w=$5 h=$6 wx=$7 wy=$8
  local path
  path=$(find -L "$folder" -maxdepth 1 -type f -iname "$file" | head -1)
  [[ -n "$path" ]] || return 0
  local size
  size=$(identify -format '%w %h' "$path" 2>/dev/null) || return 0
  read -r fw fh <<<"$size"
  ((cx + w <= fw && cy + h <= fh)) || return 0
  # The fourth byte of a 32-bit BI_RGB pixel is no alpha: the player ignores it, so does this.
  convert "$path" -alpha off -crop "${w}x${h}+${cx}+${cy}" +repage "$work/want.png" 2>/dev/null ||
    return 0
  convert "$shot" -crop "${w}x${h}+$((MX + wx))+$((MY + wy))" +repage "$work/got.png"
  local diff
  diff=$(compare -metric AE "$work/want.png" "$work/got.png" null: 2>&1)
  [[ "$diff" == 0 ]] || fail "$(basename "$folder"): $file cell ($cx, $cy) differs on screen ($diff pixels)"
  checked=$((checked + 1))
}

eval "$(xdotool getwindowgeometry --shell "$main")"
MX=$X MY=$Y
import -window root "$out/start.png"
convert "$out/start.png" -crop "275x102+$MX+$((MY + 14))" +repage "$work/start-face.png"

# The chooser lists "none", then the skins by name.
mapfile -t names < <(find -L "$skins" -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f\n' |
  LC_ALL=C sort -f)
entries=("none" "${names[@]}")
checked=0
# The frames ask for a caption with no buttons: the window manager may move (and resize the
# chooser) but is offered no close, minimize or maximize function.
open_chooser
hints=$(xprop -id "$chooser" _MOTIF_WM_HINTS)
[[ "$hints" == *"= 0x3, 0x6, 0xe, 0x0, 0x0" ]] || fail "the chooser's frame hints are $hints"
xdotool mousemove --window "$chooser" 190 235 click 1  # Cancel
wait_window Skins 3 gone || fail "Cancel did not hide the chooser"
for ((row = 1; row <= ${#names[@]}; row++)); do
  name=${entries[$row]}
  open_chooser
  # The first line, then down to the entry; then the pointer on "Apply Skin".
  xdotool mousemove --window "$chooser" 40 8 click 1
  xdotool key --window "$chooser" --repeat "$row" --delay 5 Down
  xdotool mousemove --window "$chooser" 40 235 click 1
  wait_window Skins 5 gone || fail "$name: the chooser stayed open"
  sleep 0.2
  alive "after $name"
  [[ $(windows_named Velmora | wc -l) == 1 ]] || fail "$name: an error box appeared"
  shot=$out/skin-$(printf '%02d' "$row")-$name.png
  import -window root "$shot"
  check_cell "$skins/$name" cbuttons.bmp 23 0 22 18 39 88   # play button up
  check_cell "$skins/$name" cbuttons.bmp 114 0 22 16 136 89 # eject button up
  check_cell "$skins/$name" titlebar.bmp 18 0 9 9 264 4     # close button up
  check_cell "$skins/$name" shufrep.bmp 0 0 28 15 210 89    # repeat off
  check_cell "$skins/$name" shufrep.bmp 23 73 23 12 242 58  # play list button up
  echo "applied $name"
done
((checked > ${#names[@]} * 3)) || fail "only $checked cells could be checked"
echo "$checked cells matched their skin files"

# "none" brings the built-in skin back: the face below the title bar is as at start.
open_chooser
xdotool mousemove --window "$chooser" 40 8 click 1
xdotool mousemove --window "$chooser" 40 235 click 1
wait_window Skins 5 gone || fail "none: the chooser stayed open"
sleep 1.3  # the next poll puts the knob's dot back at the volume
import -window root "$out/skin-none.png"
convert "$out/skin-none.png" -crop "275x102+$MX+$((MY + 14))" +repage "$work/none-face.png"
diff=$(compare -metric AE "$work/start-face.png" "$work/none-face.png" null: 2>&1)
compare "$work/start-face.png" "$work/none-face.png" "$out/none-diff.png" 2>/dev/null
[[ "$diff" == 0 ]] || fail "\"none\" does not bring the built-in skin back ($diff pixels differ)"

# The about box: from the menu's first item; Escape leaves it open, OK closes it.
open_menu
read -r _ mx my _ _ <<<"$(popups | head -1)"
xdotool mousemove $((mx + 30)) $((my + 10)) click 1
about=$(wait_window 'Velmora Help About' 3) || fail "the about box did not open"
sleep 0.3
import -window root "$out/about.png"
hints=$(xprop -id "$about" _MOTIF_WM_HINTS)
[[ "$hints" == *"= 0x3, 0x4, 0xa, 0x0, 0x0" ]] || fail "the about box's frame hints are $hints"
xdotool key --window "$about" Escape
sleep 0.3
[[ -n "$(windows_named 'Velmora Help About')" ]] || fail "Escape closed the about box"
# The window manager may offer a close or minimize button all the same: neither gets the
# box out of the way while the main window waits for it.
xdotool windowactivate --sync "$about" 2>/dev/null
xdotool key alt+F4  # the window manager's close
sleep 0.3
[[ -n "$(windows_named 'Velmora Help About')" ]] || fail "a close request closed the about box"
xdotool windowminimize "$about"
sleep 0.5
about=$(wait_window 'Velmora Help About' 2) || fail "the minimized about box did not come back"
xdotool mousemove --window "$about" 168 235 click 1
wait_window 'Velmora Help About' 3 gone || fail "OK did not close the about box"

# Quit through the skin's close button: the program ends.
xdotool mousemove --window "$main" 268 8 click 1
for _ in $(seq 100); do kill -0 "$vpid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$vpid" 2>/dev/null && fail "the player did not quit"
! grep -q "ERROR: AddressSanitizer\|runtime error:" "$work/velmora.log" || fail "the sanitizers reported errors"
echo "screenshots: $out"
echo "PASS"
