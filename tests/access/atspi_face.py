# SPDX-License-Identifier: GPL-3.0-or-later
"""The player's face read and operated through AT-SPI, as a screen reader does.

  atspi_face.py disc DIR
  atspi_face.py tree PID SCALE
  atspi_face.py scenario PID WORK DISC_DIR WINDOW

Run by access_e2e.sh inside its private session; exits non-zero with a message on a failure.
"""
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Atspi 2.46 names the Action interface's calls deprecated but offers no others.
warnings.filterwarnings("ignore", category=DeprecationWarning)

# The face's controls in the built-in layout, in the tree's order: role group, name, and the
# rectangle on the 275 x 116 face (left, top, right, bottom).
BUTTON, TOGGLE, SLIDER, LABEL = "button", "toggle", "slider", "label"
ROLES = {
    BUTTON: {"push button"},
    # A push button says nothing of a state while it is off (Qt 6.4's bridge exports no
    # checkable state): a toggle must be one of these, whose role says it has one.
    TOGGLE: {"toggle button", "check box"},
    SLIDER: {"slider"},
    LABEL: {"label", "static"},
}
FACE = [
    (BUTTON, "Previous", (16, 88, 38, 106)),
    (BUTTON, "Play", (39, 88, 61, 106)),
    (BUTTON, "Pause", (62, 88, 84, 106)),
    (BUTTON, "Stop", (85, 88, 107, 106)),
    (BUTTON, "Next", (108, 88, 130, 106)),
    (BUTTON, "Eject", (136, 89, 158, 105)),
    (BUTTON, "Play list", (184, 71, 207, 83)),
    (BUTTON, "Minimize", (244, 4, 253, 13)),
    (BUTTON, "Close", (264, 4, 273, 13)),
    (TOGGLE, "Shuffle", (160, 89, 182, 104)),
    (TOGGLE, "Repeat", (184, 89, 206, 104)),
    (SLIDER, "Position", (16, 72, 181, 82)),
    (SLIDER, "Volume", (227, 69, 267, 109)),
    (LABEL, "Title", (112, 27, 264, 33)),
    (LABEL, "Time", (48, 26, 96, 52)),
    (LABEL, "State", (24, 28, 33, 37)),
]
FOCUS_ORDER = [name for kind, name, _ in FACE if kind != LABEL]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def states(o):
    return {s.value_nick for s in o.get_state_set().get_states()}


def find_frame(pid, limit=10.0):
    since = time.time()
    while time.time() - since < limit:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None:
                continue
            try:
                if app.get_process_id() != pid:
                    continue
                for j in range(app.get_child_count()):
                    w = app.get_child_at_index(j)
                    if w.get_name() == "Velmora" and w.get_child_count() == len(FACE):
                        return w
            except GLib.Error:
                continue
        time.sleep(0.2)
    fail("no window 'Velmora' with the face's controls in the AT-SPI tree of process %d" % pid)


def controls(frame):
    return {frame.get_child_at_index(i).get_name(): frame.get_child_at_index(i)
            for i in range(frame.get_child_count())}


def check_tree(frame, scale):
    if frame.get_role_name() != "frame":
        fail("the window's role is %r, not frame" % frame.get_role_name())
    origin = frame.get_extents(Atspi.CoordType.SCREEN)
    if (origin.width, origin.height) != (275 * scale, 116 * scale):
        fail("the window is %dx%d at %dx" % (origin.width, origin.height, scale))
    for i, (kind, name, (l, t, r, b)) in enumerate(FACE):
        o = frame.get_child_at_index(i)
        if o.get_name() != name:
            fail("child %d is named %r, not %r" % (i, o.get_name(), name))
        role = o.get_role_name()
        if role not in ROLES[kind]:
            fail("%s has the role %r" % (name, role))
        e = o.get_extents(Atspi.CoordType.SCREEN)
        got = (e.x - origin.x, e.y - origin.y, e.width, e.height)
        want = (l * scale, t * scale, (r - l) * scale, (b - t) * scale)
        if got != want:
            fail("%s at %dx lies at %s in the window, not %s" % (name, scale, got, want))
        s = states(o)
        if ("focusable" in s) != (kind != LABEL):
            fail("%s: focusable is %s" % (name, "focusable" in s))
        if "showing" not in s:
            fail("%s is not showing" % name)
        if kind != TOGGLE and ({"checkable", "checked"} & s):
            fail("%s is no toggle but says %s" % (name, sorted({"checkable", "checked"} & s)))
        if kind in (BUTTON, TOGGLE) and action_index(o, "press") < 0:
            fail("%s has no press action" % name)
        if kind == SLIDER:
            if "Value" not in o.get_interfaces() or o.get_minimum_value() != 0 or o.get_maximum_value() != 100:
                fail("%s is not a slider from 0 to 100" % name)
    print("tree at %dx: %d controls, roles, names, states and extents as the face" % (scale, len(FACE)))


def action_index(o, wanted):
    if "Action" not in o.get_interfaces():
        return -1
    for i in range(o.get_n_actions()):
        if o.get_action_name(i).lower() == wanted:
            return i
    return -1


def press(o):
    o.do_action(action_index(o, "press"))


def text_of(o):
    return o.get_text(0, o.get_character_count())


class Events:
    """Every event the player's process sends, recorded while the main loop runs."""

    def __init__(self, pid):
        self.pid = pid
        self.seen = []
        self.listener = Atspi.EventListener.new(self.on_event)
        for kind in ("object:", "focus:", "window:"):
            self.listener.register(kind)

    def on_event(self, event):
        try:
            if event.source.get_process_id() != self.pid:
                return
            name = event.source.get_name()
        except GLib.Error:
            name = "?"
        self.seen.append((time.time(), event.type, name))

    def run(self, seconds):
        loop = GLib.MainLoop()
        GLib.timeout_add(int(seconds * 1000), loop.quit)
        loop.run()

    def clear(self):
        self.seen = []


class Player:
    def __init__(self, work, disc):
        self.work = work
        self.disc = open(disc + "/disc.bin", "rb").read()

    def state(self):
        try:
            return open(self.work + "/state").read()
        except OSError:
            return ""

    def wait_state(self, what, limit=3.0, events=None):
        since = time.time()
        while time.time() - since < limit:
            line = self.state()
            if all(p in line for p in what):
                return line
            if events:
                events.run(0.05)
            else:
                time.sleep(0.05)
        fail("the state never showed %s: %s" % (what, self.state()))

    def heard(self):
        """Seconds into the disc of the sound server's last few milliseconds; None for
        silence, -1 for sound that is not on the disc."""
        time.sleep(0.7)
        rec = open(self.work + "/rec.raw", "rb").read()
        n = len(rec) - len(rec) % 4
        tail = rec[max(0, n - 4096):n]
        if len(tail) < 4096 or not tail.strip(b"\0"):
            return None
        at = self.disc.find(tail)
        return at / (44100 * 4) if at >= 0 else -1

    def first_heard(self):
        """Seconds into the disc of the first sound recorded; None while all is silent."""
        rec = open(self.work + "/rec.raw", "rb").read()
        start = len(rec) - len(rec.lstrip(b"\0"))
        start -= start % 4
        piece = rec[start:start + 4096]
        if len(piece) < 4096:
            return None
        at = self.disc.find(piece)
        return at / (44100 * 4) if at >= 0 else -1


def sink_volume():
    out = subprocess.run(["pactl", "list", "sink-inputs"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.strip().startswith("Volume:"):
            return line
    return ""


def focused(frame):
    names = [frame.get_child_at_index(i).get_name() for i in range(frame.get_child_count())
             if "focused" in states(frame.get_child_at_index(i))]
    return names[0] if len(names) == 1 else names


def wait_focus(frame, events, name, limit=2.0):
    """The name of the focused control once it is `name`, or whatever it is after `limit`."""
    since = time.time()
    while True:
        events.run(0.05)
        now = focused(frame)
        if now == name or time.time() - since > limit:
            return now


def wait_shot(work, name, rect, events, same_as=None, differs_from=None, limit=2.0):
    """A shot of rect once it equals same_as (or differs from differs_from); the last one
    taken when that does not come within `limit`."""
    since = time.time()
    while True:
        got = shot(work, name, rect)
        if same_as is not None and got == same_as:
            return got
        if differs_from is not None and got != differs_from:
            return got
        if time.time() - since > limit:
            return got
        events.run(0.1)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60"] + list(keys), check=True)


def shot(work, name, rect):
    """The window's pixels of a face rectangle, as the screen shows them."""
    l, t, r, b = rect
    path = "%s/%s.png" % (work, name)
    subprocess.run(["import", "-window", "root", "-crop",
                    "%dx%d+%d+%d" % (r - l + 2, b - t + 2, WX + l - 1, WY + t - 1),
                    "+repage", path], check=True)
    return open(path, "rb").read()


def scenario(pid, work, disc):
    global WX, WY
    player = Player(work, disc)
    frame = find_frame(pid)
    c = controls(frame)
    origin = frame.get_extents(Atspi.CoordType.SCREEN)
    WX, WY = origin.x, origin.y
    events = Events(pid)
    player.wait_state(["media=1", "playing=0"], events=events)

    # --- the labels as a person reads them ---
    if text_of(c["Title"]) != "Track1":
        fail("Title reads %r" % text_of(c["Title"]))
    if text_of(c["State"]) != "Stopped":
        fail("State reads %r before playing" % text_of(c["State"]))
    if text_of(c["Time"]) != "00:20":
        fail("Time reads %r, not the track's length" % text_of(c["Time"]))

    # --- Play through its action: the disc is heard from track 1's start ---
    if player.heard() is not None:
        fail("sound before Play was pressed")
    press(c["Play"])
    player.wait_state(["playing=1", "symbol=playing", "track=1 "], events=events)
    at = player.heard()
    if at is None or not 0 <= at < 2.5:
        fail("after Play the sound comes from %s s into the disc, not track 1's start" % at)
    # The first sound heard is the disc's start. A new stream's first few milliseconds can be
    # missing from the monitor (the server mixes it in over what it already handed the
    # monitor), hence the tenth of a second.
    first = player.first_heard()
    if first is None or not 0 <= first < 0.1:
        fail("the first sound heard after Play is from %s s into the disc, not its start" % first)
    if text_of(c["State"]) != "Playing":
        fail("State reads %r while playing" % text_of(c["State"]))
    print("Play pressed through its action: heard from %.2f s" % at)

    # --- quiet while playing with nothing focused ---
    events.clear()
    events.run(5.0)
    if len(events.seen) > 10:
        fail("%d events in 5 s while playing unfocused: %s" % (len(events.seen), events.seen[:20]))
    print("playing unfocused: %d events in 5 s" % len(events.seen))

    # --- Position set through its value: the disc seeks to the middle of the 20-s track ---
    c["Position"].set_current_value(50.0)
    player.wait_state(["time=00:1"], events=events)
    at = player.heard()
    if at is None or not 10.0 <= at < 12.5:
        fail("after setting Position to 50 the sound comes from %s s, not 10 s" % at)
    print("Position set to 50: heard from %.2f s" % at)

    # --- Volume set through its value: the stream's volume follows ---
    if "100%" not in sink_volume():
        fail("the stream's volume is not 100%% at the start: %s" % sink_volume())
    c["Volume"].set_current_value(40.0)
    since = time.time()
    while "40%" not in sink_volume() and time.time() - since < 2:
        events.run(0.1)
    if "40%" not in sink_volume():
        fail("the stream's volume after setting Volume to 40: %s" % sink_volume())
    if c["Volume"].get_current_value() != 40:
        fail("Volume reads %s" % c["Volume"].get_current_value())
    print("Volume set to 40: %s" % sink_volume().strip())

    # --- a value past an end sets that end; what is no number sets nothing ---
    for value, want in ((1e12, "100%"), (float("nan"), "100%"), (-1e12, " 0%"), (40.0, "40%")):
        c["Volume"].set_current_value(value)
        since = time.time()
        while want not in sink_volume() and time.time() - since < 2:
            events.run(0.1)
        if want not in sink_volume():
            fail("the stream's volume after setting Volume to %s: %s" % (value, sink_volume()))
    print("Volume set past its ends: at its ends; set to no number: unchanged")

    # --- each toggle pressed: checked, and off again; a toggle's role all along ---
    for name, field in (("Shuffle", "shuffle"), ("Repeat", "repeat")):
        toggle = c[name]
        s = states(toggle)
        if toggle.get_role_name() not in ROLES[TOGGLE] or "checked" in s:
            fail("%s before its press: a %s, %s; not an unchecked toggle"
                 % (name, toggle.get_role_name(), sorted(s)))
        events.clear()
        press(toggle)
        player.wait_state([field + "=1"], events=events)
        events.run(0.3)
        s = states(toggle)
        if toggle.get_role_name() not in ROLES[TOGGLE] or "checked" not in s:
            fail("%s after its press: a %s, %s; not a checked toggle"
                 % (name, toggle.get_role_name(), sorted(s)))
        if not any(t.startswith("object:state-changed:checked") and n == name
                   for _, t, n in events.seen):
            fail("no checked state change from %s: %s" % (name, events.seen))
        press(toggle)
        player.wait_state([field + "=0"], events=events)
        events.run(0.3)
        s = states(toggle)
        if toggle.get_role_name() not in ROLES[TOGGLE] or "checked" in s:
            fail("%s after its second press: a %s, %s; not an unchecked toggle"
                 % (name, toggle.get_role_name(), sorted(s)))
        print("%s: a %s; checked after its press, with its state change, and off "
              "again after the next" % (name, toggle.get_role_name()))

    # --- Next: the title names the new track, with a name change ---
    events.clear()
    press(c["Next"])
    player.wait_state(["track=2 ", "playing=1"], events=events)
    events.run(0.3)
    if text_of(c["Title"]) != "Track2":
        fail("Title reads %r after Next" % text_of(c["Title"]))
    if not any(t.startswith("object:property-change:accessible-name") and n == "Title"
               for _, t, n in events.seen):
        fail("no name change from Title after Next: %s" % events.seen)
    print("Next: Title reads Track2, with a name change")

    # --- the keyboard: Tab order, the frame only after Tab, Space presses ---
    subprocess.run(["xdotool", "windowactivate", "--sync", str(WINDOW)], check=False)
    events.run(0.3)
    before = shot(work, "prev-before", FACE[0][2])
    play_before = shot(work, "play-before", FACE[1][2])
    if focused(frame) != []:
        fail("a control is focused before any Tab: %s" % focused(frame))
    events.clear()
    order = []
    for name in FOCUS_ORDER:
        key("Tab")
        order.append(wait_focus(frame, events, name))
    if order != FOCUS_ORDER:
        fail("Tab visits %s" % order)
    focus_events = [n for _, t, n in events.seen if t.startswith("object:state-changed:focused")
                    or t.startswith("focus:")]
    if not set(FOCUS_ORDER) <= set(focus_events):
        fail("focus events came only from %s" % sorted(set(focus_events)))
    key("Tab")
    if wait_focus(frame, events, "Previous") != "Previous":
        fail("Tab after Volume goes to %s, not back to Previous" % focused(frame))
    if wait_shot(work, "prev-after", FACE[0][2], events, differs_from=before) == before:
        fail("no focus frame round Previous")
    key("shift+Tab")
    if wait_focus(frame, events, "Volume") != "Volume":
        fail("Shift+Tab from Previous goes to %s" % focused(frame))
    if wait_shot(work, "prev-left", FACE[0][2], events, same_as=before) != before:
        fail("the focus frame stayed round Previous after the focus left it")
    if shot(work, "play-unfocused", FACE[1][2]) != play_before:
        fail("a control without the focus changed its look")
    print("Tab order %s; Shift+Tab back; the frame follows the focus" % " > ".join(order))

    # Left on Volume: 40 - 5
    key("Left")
    since = time.time()
    while "35%" not in sink_volume() and time.time() - since < 2:
        events.run(0.1)
    if "35%" not in sink_volume():
        fail("Left on Volume: %s" % sink_volume())
    # Shift+Tab back to Pause, Space pauses, Space again resumes.
    for _ in range(FOCUS_ORDER.index("Volume") - FOCUS_ORDER.index("Pause")):
        key("shift+Tab")
    if wait_focus(frame, events, "Pause") != "Pause":
        fail("Shift+Tab reached %s, not Pause" % focused(frame))
    key("space")
    player.wait_state(["paused=1", "symbol=paused"], events=events)
    key("Return")
    player.wait_state(["paused=0", "symbol=playing"], events=events)
    # The keys of the commands keep their meaning: S toggles shuffle.
    key("s")
    player.wait_state(["shuffle=1"], events=events)
    key("s")
    player.wait_state(["shuffle=0"], events=events)
    print("Left on Volume: 35%; Space and Return press Pause; S still toggles shuffle")

    # --- the focused position bar reports its value at most once a second ---
    for _ in range(FOCUS_ORDER.index("Position") - FOCUS_ORDER.index("Pause")):
        key("Tab")
    if wait_focus(frame, events, "Position") != "Position":
        fail("Tab reached %s, not Position" % focused(frame))
    events.clear()
    events.run(4.0)
    values = [at for at, t, n in events.seen if n == "Position" and "value" in t]
    if not 1 <= len(values) <= 5:
        fail("the focused Position sent %d value changes in 4 s" % len(values))
    if any(b - a < 0.9 for a, b in zip(values, values[1:])):
        fail("Position value changes closer than a second: %s" % values)
    # The track may change meanwhile: its title's name change is the one other event allowed.
    others = [e for e in events.seen if e[2] not in ("Position", "Title")]
    if others:
        fail("events besides Position's value while it has the focus: %s" % others)
    print("focused Position: %d value changes in 4 s" % len(values))


TRACKS = (20, 15, 10)  # seconds


def write_disc(folder):
    """A disc image of three tracks of noise: every few milliseconds of it are found in one
    place only, so a recording tells the second it was played from (a tone repeats)."""
    import os
    import random
    os.makedirs(folder, exist_ok=True)
    rnd = random.Random(19)
    with open(folder + "/disc.bin", "wb") as f:
        f.write(rnd.randbytes(sum(TRACKS) * 75 * 2352))
    lines = ['FILE "disc.bin" BINARY']
    start = 0
    for n, seconds in enumerate(TRACKS, 1):
        lines += ["  TRACK %02d AUDIO" % n, "    INDEX 01 %02d:%02d:00" % (start // 60, start % 60)]
        start += seconds
    with open(folder + "/disc.cue", "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    global WINDOW
    if sys.argv[1] == "disc":
        write_disc(sys.argv[2])
        return
    if sys.argv[1] == "tree":
        check_tree(find_frame(int(sys.argv[2])), int(sys.argv[3]))
    else:
        WINDOW = sys.argv[5]
        frame = find_frame(int(sys.argv[2]))
        check_tree(frame, 1)
        scenario(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    print("PASS")


main()
