#!/usr/bin/env bash
# End to end under a private headless weston: the player starts on Qt's wayland platform at
# 1x, on a 2x output and with --scale 2, keeps running, and says once on stderr what Wayland
# cannot do. (Headless weston has no input devices and no screenshots without its debug
# protocol, so drags, keys and pixels are checked under Xvfb and in-process.)
#
#   wayland_e2e.sh VELMORA
#
# Exits 77 (skipped) when weston or Qt's wayland platform is missing or weston cannot start.
set -uo pipefail
velmora=$1
command -v weston >/dev/null 2>&1 || { echo "SKIP: weston is not installed"; exit 77; }
work=$(mktemp -d /tmp/velmora-wayland-e2e.XXXXXX)
wpid="" vpid=""
cleanup() {
  [[ -n "$vpid" ]] && kill "$vpid" 2>/dev/null
  [[ -n "$wpid" ]] && kill "$wpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_DATA_HOME=$work/data
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY DBUS_SESSION_BUS_ADDRESS QT_SCALE_FACTOR

for c in "1" "2" "1 --scale 2"; do
  read -r output args <<<"$c"
  weston --backend=headless-backend.so --socket=velmora-test --width=1200 --height=800 \
    --scale="$output" --idle-time=0 >"$work/weston.log" 2>&1 &
  wpid=$!
  for _ in $(seq 50); do [[ -S "$XDG_RUNTIME_DIR/velmora-test" ]] && break; sleep 0.1; done
  if [[ ! -S "$XDG_RUNTIME_DIR/velmora-test" ]]; then
    echo "SKIP: weston did not start"; cat "$work/weston.log"; exit 77
  fi
  # shellcheck disable=SC2086
  WAYLAND_DISPLAY=velmora-test QT_QPA_PLATFORM=wayland "$velmora" --sink null $args \
    >"$work/velmora.log" 2>&1 &
  vpid=$!
  sleep 2
  if ! kill -0 "$vpid" 2>/dev/null; then
    if grep -q 'Could not find the Qt platform plugin "wayland"' "$work/velmora.log"; then
      echo "SKIP: Qt's wayland platform is not installed"; exit 77
    fi
    echo "FAIL: the player ended under weston (output $output $args)"; cat "$work/velmora.log"; exit 1
  fi
  n=$(grep -c '^velmora: on Wayland the window cannot be kept off the taskbar or above other windows' \
    "$work/velmora.log")
  [[ "$n" == 1 ]] || { echo "FAIL: the Wayland notice came $n times"; cat "$work/velmora.log"; exit 1; }
  kill "$vpid"; wait "$vpid" 2>/dev/null; vpid=""
  kill "$wpid"; wait "$wpid" 2>/dev/null; wpid=""
  rm -f "$XDG_RUNTIME_DIR"/velmora-test*
  echo "output ${output}x ${args:-}: runs, one notice"
done
echo PASS
