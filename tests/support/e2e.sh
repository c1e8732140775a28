# SPDX-License-Identifier: GPL-3.0-or-later
# Shared pieces of the end-to-end scripts: a private session with its own X server, window
# manager, tray, session bus and sound server, each started here and ended by its PID.
#
# Source it; set `work` (a fresh temporary folder) before calling the helpers. They append every
# PID they start to the array `pids`, which e2e_stop_all ends in reverse order. A script that
# needs more in its failure report defines its own fail() after sourcing this file.

pids=()

# The player looks nothing up beyond the loopback: a script that serves names sets its own.
export VELMORA_MUSICBRAINZ_URL=http://127.0.0.1:9/ws/2
export VELMORA_COVERART_URL=http://127.0.0.1:9
# The scripts read the player's English texts: its messages in English whatever the user's
# language (a script that checks a translation sets LANGUAGE itself).
unset LC_ALL
export LANGUAGE= LC_MESSAGES=C

# True when the run is CI's (CI=true), where scripts/install-deps.sh --test has installed every
# program these scripts use.
e2e_under_ci() { [[ "${CI:-}" == true || "${CI:-}" == 1 ]]; }

# e2e_skip REASON: what the script needs is not installed. Exits 77 (skipped), or under CI,
# where it is installed, fails. A program that is there but does not come up is a failure
# everywhere (fail).
e2e_skip() {
  if e2e_under_ci; then
    echo "FAIL: $* (under CI=true: scripts/install-deps.sh --test installs it)"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

# Skips (e2e_skip) unless every named tool is installed.
e2e_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || e2e_skip "$tool is not installed"
  done
}

# Says what failed with the player's log and last state (when the script keeps them in $work),
# and a screenshot of the screen into $out when the script has one.
fail() {
  echo "FAIL: $*"
  [[ -e "$work/velmora.log" ]] && { echo "--- player log"; cat "$work/velmora.log"; }
  [[ -e "$work/state" ]] && { echo "--- last state"; cat "$work/state"; }
  [[ -n "${out:-}" ]] && import -window root "$out/failure.png" 2>/dev/null &&
    echo "screenshot: $out/failure.png"
  exit 1
}

e2e_stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
  wait 2>/dev/null
}

# Ends what was started and removes $work, unless the script's screenshots are kept there
# ($out is $work) or E2E_KEEP is set. Scripts run it on exit: trap e2e_cleanup EXIT.
e2e_cleanup() {
  e2e_stop_all
  [[ "${out:-}" == "$work" || -n "${E2E_KEEP:-}" ]] || rm -rf "$work"
}

# Nothing of the user's desktop, bus or sound server is touched: HOME and the runtime folder
# live under $work, and the session's addresses are forgotten.
e2e_private_session() {
  export HOME=$work/home XDG_RUNTIME_DIR=$work/run
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# Waits up to five seconds for file $1 to hold something.
e2e_wait_file() {
  local _
  for _ in $(seq 50); do [[ -s "$1" ]] && return 0; sleep 0.1; done
  return 1
}

# e2e_start_xvfb [SCREEN]: a private X server on a free display; exports DISPLAY.
e2e_start_xvfb() {
  exec 3>"$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "${1:-800x600x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  e2e_wait_file "$work/displayfd"
  exec 3>&-
  [[ -s "$work/displayfd" ]] || fail "Xvfb did not start"
  export DISPLAY=:$(head -1 "$work/displayfd")
}

e2e_start_openbox() {
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
}

e2e_start_trayer() {
  trayer --edge bottom --align right --widthtype request --height 24 --transparent false \
    >"$work/trayer.log" 2>&1 &
  pids+=($!)
}

# A private session bus; exports DBUS_SESSION_BUS_ADDRESS.
e2e_start_bus() {
  exec 4>"$work/busaddress"
  dbus-daemon --session --nofork --print-address=4 >"$work/dbus.log" 2>&1 &
  pids+=($!)
  e2e_wait_file "$work/busaddress"
  exec 4>&-
  [[ -s "$work/busaddress" ]] || fail "dbus-daemon did not start: $(tail -5 "$work/dbus.log")"
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/busaddress")
}

# The accessibility bus of the session (at-spi2-core's launcher, which starts the bus's own
# dbus-daemon; the registry daemon is started on that bus when a client first asks), after
# e2e_start_bus. Both daemons are ended by their PIDs.
e2e_start_accessibility_bus() {
  local _ child
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || fail "the accessibility bus did not start"
  for child in $(pgrep -P "${pids[-1]}"); do pids+=("$child"); done
}

# e2e_start_pulse SINK: a private PulseAudio server whose default sink is the null sink SINK;
# exports PULSE_SERVER.
e2e_start_pulse() {
  local sock=$work/pulse.sock _
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
    -L "module-null-sink sink_name=$1 rate=44100 format=s16le channels=2" \
    -L "module-native-protocol-unix socket=$sock auth-anonymous=1" >"$work/pulse.log" 2>&1 &
  pids+=($!)
  export PULSE_SERVER=unix:$sock
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || fail "the sound server did not start"
  pactl set-default-sink "$1"
}

# e2e_start_pipewire SINK: PipeWire with WirePlumber and pipewire-pulse on a private session
# bus, the graph at the disc's rate (so nothing is resampled on the way to the monitor), and
# the null sink SINK as the default; exports DBUS_SESSION_BUS_ADDRESS and PULSE_SERVER.
e2e_start_pipewire() {
  local _
  mkdir -p "$HOME/.config/pipewire/pipewire.conf.d"
  printf 'context.properties = {\n  default.clock.rate = 44100\n  default.clock.allowed-rates = [ 44100 ]\n}\n' \
    >"$HOME/.config/pipewire/pipewire.conf.d/rate.conf"
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >"$work/bus.log" 2>&1 &
  pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
  for _ in $(seq 50); do [[ -S "$work/bus" ]] && break; sleep 0.1; done
  [[ -S "$work/bus" ]] || fail "dbus-daemon did not start: $(tail -5 "$work/bus.log")"
  pipewire >"$work/pipewire.log" 2>&1 &
  pids+=($!)
  # The session manager gives up at once when PipeWire is not listening yet (and without it
  # nothing is linked and no default is kept): it starts once the socket is there.
  for _ in $(seq 100); do [[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]] && break; sleep 0.05; done
  [[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]] || fail "pipewire did not come up"
  wireplumber >"$work/wireplumber.log" 2>&1 &
  pids+=($!)
  pipewire-pulse >"$work/pulse.log" 2>&1 &
  pids+=($!)
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || fail "the sound server did not start"
  pactl load-module module-null-sink sink_name="$1" rate=44100 format=s16le channels=2 \
    >/dev/null 2>"$work/null-sink.err" ||
    fail "pipewire-pulse would not load a null sink: $(cat "$work/null-sink.err")"
  # It becomes the default once the session manager has linked it in and keeps the defaults.
  for _ in $(seq 300); do
    pactl set-default-sink "$1" 2>"$work/default-sink.err"
    [[ "$(pactl get-default-sink 2>/dev/null)" == "$1" ]] && break
    sleep 0.05
  done
  if [[ "$(pactl get-default-sink 2>/dev/null)" != "$1" ]]; then
    echo "--- set-default-sink: $(cat "$work/default-sink.err")"
    echo "--- wireplumber log"; tail -n 20 "$work/wireplumber.log"
    echo "--- pipewire-pulse log"; tail -n 20 "$work/pulse.log"
    fail "the null sink $1 did not become the default"
  fi
}

# e2e_record SINK FILE [LATENCY_MS]: records the sink's monitor, as the speakers would hear it
# (a short latency makes the recorder a low-latency client of the sink).
e2e_record() {
  local latency=()
  [[ -n "${3:-}" ]] && latency=(--latency-msec="$3")
  parec -d "$1.monitor" --format=s16le --rate=44100 --channels=2 "${latency[@]}" \
    >"$2" 2>"$work/parec.log" &
  pids+=($!)
}

# e2e_popups WINDOW: the player's pop-up menus while WINDOW is its main window, as
# "id x y width height" lines (the player's other windows have titles; menus have none).
e2e_popups() {
  local id X Y WIDTH HEIGHT SCREEN
  for id in $(xdotool search --onlyvisible --class velmora 2>/dev/null); do
    [[ "$id" == "$1" ]] && continue
    [[ -n "$(xdotool getwindowname "$id" 2>/dev/null | grep -v '^velmora$')" ]] && continue
    eval "$(xdotool getwindowgeometry --shell "$id")"
    echo "$id $X $Y $WIDTH $HEIGHT"
  done
}

# e2e_select_skin WINDOW: opens the pop-up menu with a right click on a free spot of the main
# window WINDOW, moves onto "Options" and clicks "Select Skin..." in the submenu beside it.
e2e_select_skin() {
  local mx my sx sy sub=""
  xdotool mousemove --window "$1" 100 62 click 3
  for _ in $(seq 40); do [[ -n "$(e2e_popups "$1")" ]] && break; sleep 0.05; done
  read -r _ mx my _ _ <<<"$(e2e_popups "$1" | head -1)"
  [[ -n "${mx:-}" ]] || fail "the pop-up menu did not open"
  xdotool mousemove $((mx + 30)) $((my + 35))
  for _ in $(seq 40); do
    sub=$(e2e_popups "$1" | awk -v x="$mx" '$2 != x' | head -1)
    [[ -n "$sub" ]] && break
    sleep 0.05
  done
  [[ -n "$sub" ]] || fail "the Options submenu did not open"
  read -r _ sx sy _ _ <<<"$sub"
  xdotool mousemove $((sx + 30)) $((sy + 10)) click 1
}
