#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A seeded soak of the real player: a private X server (openbox, trayer), session bus,
accessibility bus, PulseAudio or PipeWire with two null sinks, a local name service and disc
images of its own, driven through a reproducible random mix of every entry point while what a
user relies on is checked all the way: every start heard from its frame, the position read
against what is heard, every bus reply and the UI thread's round trip, stderr, boxes, memory,
descriptors, threads, the names cache and the player's sockets.

    soak.py --player build/app/velmora [--seed N] [--minutes M] [--server pulse|pipewire]
            [--replay-step N] [--keep DIR]

Each step draws its own values from (seed, step), so --replay-step N runs step N alone (after
the same start-up) as it ran in the long run. Exits 0 when every check held, 1 with the failing
seed and step, 77 when a program it needs is missing (a failure under CI=true).
/usr/bin/python3 is used for its GObject bindings (python3-gi), which install-deps installs.
"""
import argparse
import array
import collections
import json
import os
import random
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile
import http.server

try:
    import gi

    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib  # noqa: E402
except (ImportError, ValueError) as err:
    # python3-gi, which scripts/install-deps.sh --test installs.
    if os.environ.get("CI") in ("true", "1"):
        print("FAIL: no GObject bindings for Python (%s); under CI=true they are installed" % err)
        sys.exit(1)
    print("SKIP: no GObject bindings for Python (python3-gi): %s" % err)
    sys.exit(77)

RATE = 44100
SECTOR_FRAMES = 588
BUS = "org.mpris.MediaPlayer2.velmora"
PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
TRACKLIST = "org.mpris.MediaPlayer2.TrackList"
REPLY_LIMIT = 0.150   # s, any bus reply
STALL_LIMIT = 0.100   # s, the UI thread's round trip (a property read on the player's object)
START_LIMIT = 0.150   # s, a start heard after its command
RECORDER_SLACK = 0.060  # s, the monitor's own latency on top of what is heard
# The first frame heard is the one asked for within FRAME_SLACK either way; PulseAudio's
# monitor misses up to 40 ms of a new stream's head (paplay's too), as the start table allows.
FRAME_SLACK = 0.020
POSITION_SLACK = 0.030
PULSE_MONITOR_AHEAD = 0.040
RSS_SLOPE_LIMIT = 1.0   # MiB per hour after warm-up
CACHE_CAP = 50 * 1024 * 1024

# Lines the run itself provokes on the player's stderr (a bad or busy name service, a lost
# sound server, the accessibility bus going away); anything else is a failure.
EXPECTED_STDERR = [
    r"^velmora: .*(names?|lookup|MusicBrainz|musicbrainz|disc .* given up|answer).*",
    r"^velmora: no cover for disc .*",
    r"^velmora: .*sound server.*",
    r"^velmora: no sound device or server; playing silently$",
    r"^Qt: Session management error.*",
    r"^qt\.accessibility\.atspi.*",
    r"^velmora: .*(skin|Skin).*",
]


def fail_exit(msg, code=1):
    print("FAIL: " + msg, flush=True)
    sys.exit(code)


def under_ci():
    return os.environ.get("CI") in ("true", "1")


def require(*tools):
    for t in tools:
        if shutil.which(t) is None:
            if under_ci():
                fail_exit("%s is not installed (under CI=true scripts/install-deps.sh --test installs it)" % t)
            print("SKIP: %s is not installed" % t)
            sys.exit(77)


# --- the discs: every frame says which disc and which frame it is --------------------------
# Left: the frame number's low 16 bits. Right: its next 8 bits, the disc's tag (4 bits) and a
# check (4 bits, never 0, so silence is never read as a frame). Any volume but 100 % or any
# filter (a de-emphasised track) makes a frame unreadable rather than another frame.

_HASH = [((low * 40503) >> 5) % 15 for low in range(65536)]
_LOW_BYTES = {}


def check4(code, tag):
    return (_HASH[code & 0xFFFF] + 7 * (code >> 16) + 3 * tag) % 15 + 1


def decode(left, right):
    """(tag, frame) of one recorded frame (int16 samples), or None."""
    low, r = left & 0xFFFF, right & 0xFFFF
    code = low | ((r >> 8) << 16)
    tag = (r >> 4) & 0xF
    return (tag, code) if (r & 0xF) == check4(code, tag) else None


def encode_block(high, tag, lo, hi):
    """The frames high << 16 | lo .. high << 16 | hi - 1, as s16le stereo bytes."""
    c = (7 * high + 3 * tag) % 15
    if (c, tag) not in _LOW_BYTES:
        _LOW_BYTES[(c, tag)] = bytes(tag << 4 | ((h + c) % 15 + 1) for h in _HASH)
    n = hi - lo
    out = bytearray(4 * n)
    out[0::4] = bytes(range(256)) * 256 if n == 65536 else bytes(i & 0xFF for i in range(lo, hi))
    out[1::4] = bytes(i >> 8 for i in range(lo, hi))
    out[2::4] = _LOW_BYTES[(c, tag)][lo:hi]
    out[3::4] = bytes([high]) * n
    return out


class Disc:
    def __init__(self, serial, seconds, pre_track=0):
        self.serial = serial
        self.tag = serial % 16
        self.sectors = [int(s * 75) for s in seconds]
        self.starts = [0]
        for s in self.sectors:
            self.starts.append(self.starts[-1] + s * SECTOR_FRAMES)
        self.pre_track = pre_track

    def frames(self):
        return self.starts[-1]

    def track_of(self, frame):
        for t in range(len(self.sectors)):
            if self.starts[t] <= frame < self.starts[t + 1]:
                return t + 1
        return 0

    def write(self, folder, name="disc"):
        os.makedirs(folder, exist_ok=True)
        tmp = os.path.join(folder, ".%s.bin" % name)
        with open(tmp, "wb") as f:
            for high in range(0, (self.frames() + 65535) >> 16):
                lo, hi = high << 16, min((high + 1) << 16, self.frames())
                f.write(encode_block(high, self.tag, 0, hi - lo))
        cue = ["PERFORMER \"Soak\"", "TITLE \"Soak %d\"" % self.serial,
               "FILE \"%s.bin\" BINARY" % name]
        for t in range(len(self.sectors)):
            cue.append("  TRACK %02d AUDIO" % (t + 1))
            if t + 1 == self.pre_track:
                cue.append("    FLAGS PRE")
            cue.append("    TITLE \"Piece %d\"" % (t + 1))
            s = self.starts[t] // SECTOR_FRAMES
            cue.append("    INDEX 01 %02d:%02d:%02d" % (s // 4500, s // 75 % 60, s % 75))
        ctmp = os.path.join(folder, ".%s.cue" % name)
        with open(ctmp, "w") as f:
            f.write("\n".join(cue) + "\n")
        os.replace(tmp, os.path.join(folder, name + ".bin"))
        os.replace(ctmp, os.path.join(folder, name + ".cue"))
        return os.path.join(folder, name + ".cue")


def disc_for(serial):
    r = random.Random("disc:%d" % serial)
    n = r.randint(3, 5)
    seconds = [r.randint(14, 40) for _ in range(n)]
    return Disc(serial, seconds, pre_track=n if serial % 2 == 0 else 0)


# --- the ears: the sink monitors, decoded as they arrive -----------------------------------

Stretch = collections.namedtuple("Stretch", "t0 t1 tag frame0 frame1 sink")


class Recorder:
    """Records SINK's monitor and keeps the stretches heard: runs of consecutive disc frames,
    each with the wall-clock time its first and last frame arrived."""

    def __init__(self, sink, env):
        self.sink = sink
        self.lock = threading.Lock()
        self.stretches = collections.deque(maxlen=4000)
        self.cur = None  # [t0, tag, frame0, next_frame, t_last]
        self.proc = subprocess.Popen(
            ["parec", "-d", sink + ".monitor", "--format=s16le", "--rate=44100", "--channels=2",
             "--latency-msec=20", "--raw"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            env=env)
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def close_cur(self):
        if self.cur is not None:
            t0, tag, f0, nxt, tl = self.cur
            if nxt - f0 >= RATE // 50:  # 20 ms: shorter cannot be placed for sure
                self.stretches.append(Stretch(t0, tl, tag, f0, nxt, self.sink))
            self.cur = None

    def run(self):
        pending = b""
        out = self.proc.stdout
        while True:
            data = out.read1(8192) if hasattr(out, "read1") else out.read(4096)
            now = time.monotonic()
            if not data:
                break
            data = pending + data
            n = len(data) // 4
            pending = data[n * 4:]
            a = array.array("h", data[:n * 4])
            with self.lock:
                self.feed(a, n, now)
        with self.lock:
            self.close_cur()

    def feed(self, a, n, now):
        def at(k):
            return decode(a[2 * k], a[2 * k + 1])
        first, last, mid = at(0), at(n - 1), at(n // 2)
        c = self.cur
        if (c is not None and first == (c[1], c[3]) and last == (c[1], c[3] + n - 1)
                and mid == (c[1], c[3] + n // 2)):
            c[3] += n
            c[4] = now
            return
        for k in range(n):
            d = at(k)
            t = now - (n - 1 - k) / RATE
            c = self.cur
            if d is not None and c is not None and d == (c[1], c[3]):
                c[3] += 1
                c[4] = t
                continue
            self.close_cur()
            if d is not None:
                self.cur = [t, d[0], d[1], d[1] + 1, t]

    def snapshot(self):
        with self.lock:
            s = list(self.stretches)
            if self.cur is not None and self.cur[3] - self.cur[2] >= RATE // 50:
                c = self.cur
                s.append(Stretch(c[0], c[4], c[1], c[2], c[3], self.sink))
            return s

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.thread.join(2)


# --- the name service: answered, slow, hung, garbage or busy as the run sets it --------------

class NameService:
    def __init__(self, log):
        self.mode = "answer"
        self.requests = 0
        self.hung = []
        svc = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                svc.requests += 1
                log.write("%s %s %s\n" % (time.strftime("%H:%M:%S"), svc.mode, self.path))
                log.flush()
                path = self.path.split("?")[0]
                mode = svc.mode
                if mode == "hung":
                    svc.hung.append(self.connection.dup())
                    return
                if mode == "slow":
                    time.sleep(4)
                if mode == "garbage":
                    return self.reply(200, b"{\"releases\": [ {\x00 not json", "application/json")
                if mode == "503":
                    self.send_response(503)
                    self.send_header("Retry-After", "2")
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if path.startswith("/ws/2/discid/"):
                    disc_id = path.rsplit("/", 1)[1]
                    tracks = [{"id": "t%d" % i, "number": str(i), "position": i,
                               "title": "Stück %d" % i, "recording": {"id": "r", "title": "x"}}
                              for i in range(1, 6)]
                    body = {"id": disc_id, "releases": [{
                        "id": "5a1f3c2e-6b1d-4c8e-9a7e-3b2c1d0e9f11", "title": "Ausdauer",
                        "artist-credit": [{"name": "Soak", "joinphrase": "",
                                           "artist": {"id": "a", "name": "Soak"}}],
                        "cover-art-archive": {"artwork": False, "front": False, "count": 0},
                        "media": [{"position": 1, "format": "CD", "track-count": 5,
                                   "discs": [{"id": disc_id}], "tracks": tracks}]}]}
                    return self.reply(200, json.dumps(body).encode(), "application/json")
                self.reply(404, b"{}", "application/json")

            def reply(self, status, body, kind):
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                try:
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the player gave up on a slow answer, as it may

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def set_mode(self, mode):
        self.mode = mode
        if mode != "hung":
            for c in self.hung:
                c.close()
            self.hung = []


# --- small files: skins -------------------------------------------------------------------

def bmp(width, height, rgb):
    row = bytes(rgb[::-1]) * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * height
    return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
            + pixels)


def write_skins(folder):
    os.makedirs(folder, exist_ok=True)
    colours = [(0x2a, 0x6f, 0x9b), (0x9b, 0x2a, 0x6f), (0x30, 0x80, 0x30)]
    for i, c in enumerate(colours):
        d = os.path.join(folder, "Folder %d" % i)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "main.bmp"), "wb") as f:
            f.write(bmp(275, 116, c))
        with zipfile.ZipFile(os.path.join(folder, "Archive %d.wsz" % i), "w", zipfile.ZIP_STORED) as z:
            z.writestr("Archive %d/MAIN.BMP" % i, bmp(275, 116, c[::-1]))


# --- the run -------------------------------------------------------------------------------

class Failure(Exception):
    pass


class Soak:
    def __init__(self, args):
        self.args = args
        self.seed = args.seed
        self.work = args.keep or tempfile.mkdtemp(prefix="velmora-soak.")
        os.makedirs(self.work, exist_ok=True)
        self.procs = []          # (name, Popen) of the session, ended in reverse
        self.counts = collections.Counter()
        self.failures = []
        self.step = -1
        self.step_kind = ""
        self.replies = []        # (seconds, what)
        self.slowest = (0.0, "")
        self.longest_stall = 0.0
        self.pings = 0
        self.lost = 0
        self.starts_checked = 0
        self.positions_checked = 0
        self.samples = []        # (t, rss kib, fds, threads, life)
        self.volume_full = True
        self.quiet_until = 0.0   # no sound checks before (a server restart, a sink move)
        self.serial = 1
        self.life = 0
        self.player = None
        self.stderr_seen = 0
        self.lock = threading.Lock()
        self.ping_on = threading.Event()
        self.env = dict(os.environ)
        self.builtin_skin = True
        self.position_offsets = []  # s, each tick of Position against the frame heard
        self.windows_of_commands = collections.deque(maxlen=64)  # (begin, end) of each step
        self.jumps_seen_until = 0.0
        self.quiet_windows = []
        self.monitor_ahead = PULSE_MONITOR_AHEAD if args.server == "pulse" else 0.0

    # -- plumbing
    def log(self, msg):
        line = "%8.1f step %d %s: %s" % (time.monotonic() - self.t_start, self.step, self.step_kind, msg)
        with open(os.path.join(self.work, "soak.log"), "a") as f:
            f.write(line + "\n")
        if self.args.verbose:
            print(line, flush=True)

    def fail(self, what):
        msg = "seed %d step %d (%s): %s" % (self.seed, self.step, self.step_kind, what)
        self.log("FAIL " + what)
        if shutil.which("import") and "DISPLAY" in self.env:
            self.run_cmd(["import", "-window", "root", os.path.join(self.work, "failure.png")])
            self.log("  screenshot: " + os.path.join(self.work, "failure.png"))
        if getattr(self, "player", None) is not None:
            self.log("  windows: %s" % self.windows())
        # What was heard over the last seconds, for the look at the failure.
        now = time.monotonic()
        for st in (self.stretches() if getattr(self, "recorders", None) else []):
            if st.t1 > now - 8:
                self.log("  heard %.3f..%.3f s ago: %s .. frame %d" % (
                    now - st.t0, now - st.t1, self.describe(st), st.frame1))
        self.failures.append(msg)
        raise Failure(msg)

    def start(self, name, argv, **kw):
        out = open(os.path.join(self.work, name + ".log"), "ab")
        p = subprocess.Popen(argv, stdout=kw.pop("stdout", out), stderr=kw.pop("stderr", out),
                             env=kw.pop("env", self.env), **kw)
        self.procs.append((name, p))
        return p

    def end(self, p):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(3)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()

    def run_cmd(self, argv, timeout=10, check=False):
        try:
            r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            if check:
                self.fail("%s did not finish within %d s" % (argv[0], timeout))
            return None
        if check and r.returncode != 0:
            self.fail("%s failed: %s" % (" ".join(argv), r.stderr.strip()))
        return r

    def wait_for(self, pred, limit, what=None):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if pred():
                return True
            time.sleep(0.03)
        if pred():
            return True
        if what:
            self.fail(what)
        return False

    # -- the session
    def session(self):
        w = self.work
        home, run = os.path.join(w, "home"), os.path.join(w, "run")
        os.makedirs(home, exist_ok=True)
        os.makedirs(run, mode=0o700, exist_ok=True)
        e = self.env
        e.update(HOME=home, XDG_RUNTIME_DIR=run, XDG_CACHE_HOME=os.path.join(w, "cache"),
                 XDG_DATA_HOME=os.path.join(w, "data"), XDG_CONFIG_HOME=os.path.join(home, ".config"))
        for k in ("DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PULSE_SERVER",
                  "DISPLAY"):
            e.pop(k, None)
        dfile = os.path.join(w, "displayfd")
        with open(dfile, "w") as df:
            self.start("xvfb", ["Xvfb", "-displayfd", str(df.fileno()), "-screen", "0",
                                "1024x768x24", "-nolisten", "tcp"], pass_fds=(df.fileno(),))
        if not self.wait_for(lambda: open(dfile).read().strip(), 5):
            fail_exit("Xvfb did not start")
        e["DISPLAY"] = ":" + open(dfile).read().split()[0]
        self.start("openbox", ["openbox"])
        self.start("trayer", ["trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                              "request", "--height", "24", "--transparent", "false"])
        busfile = os.path.join(w, "bus")
        self.start("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                            "--address=unix:path=" + busfile])
        e["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + busfile
        if not self.wait_for(lambda: os.path.exists(busfile), 5):
            fail_exit("dbus-daemon did not start")
        self.sound_up()
        self.atspi = self.start("atspi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self.names = NameService(open(os.path.join(w, "requests.log"), "a"))
        e["VELMORA_MUSICBRAINZ_URL"] = "http://127.0.0.1:%d/ws/2" % self.names.port
        e["VELMORA_COVERART_URL"] = "http://127.0.0.1:%d" % self.names.port
        e["VELMORA_STATE_FILE"] = os.path.join(w, "state")
        write_skins(os.path.join(w, "data", "velmora", "skins"))
        self.drive = os.path.join(w, "drive")
        self.disc = disc_for(self.serial)
        self.discs = {self.disc.tag: self.disc}
        self.cue = self.disc.write(self.drive)
        self.other = disc_for(1000)
        self.discs[self.other.tag] = self.other
        self.other_cue = self.other.write(os.path.join(w, "other"))
        self.bus = Gio.DBusConnection.new_for_address_sync(
            e["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.pingbus = Gio.DBusConnection.new_for_address_sync(
            e["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        threading.Thread(target=self.pinger, daemon=True).start()

    def sound_up(self):
        e, w = self.env, self.work
        self.sound = []
        if self.args.server == "pulse":
            sock = os.path.join(w, "pulse.sock")
            self.sound.append(self.start("pulse", [
                "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                "--system=no", "-L", "module-null-sink sink_name=soak rate=44100 format=s16le channels=2",
                "-L", "module-null-sink sink_name=soak2 rate=44100 format=s16le channels=2",
                "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % sock]))
            e["PULSE_SERVER"] = "unix:" + sock
            if not self.wait_for(lambda: self.run_cmd(["pactl", "info"]).returncode == 0, 8):
                self.fail("PulseAudio did not come up")
        else:
            if not getattr(self, "pw_core", None):
                conf = os.path.join(e["HOME"], ".config", "pipewire", "pipewire.conf.d")
                os.makedirs(conf, exist_ok=True)
                with open(os.path.join(conf, "rate.conf"), "w") as f:
                    f.write("context.properties = {\n  default.clock.rate = 44100\n"
                            "  default.clock.allowed-rates = [ 44100 ]\n}\n")
                self.pw_core = [self.start("pipewire", ["pipewire"])]
                sockp = os.path.join(e["XDG_RUNTIME_DIR"], "pipewire-0")
                if not self.wait_for(lambda: os.path.exists(sockp), 5):
                    self.fail("pipewire did not come up")
                self.pw_core.append(self.start("wireplumber", ["wireplumber"]))
            self.sound.append(self.start("pipewire-pulse", ["pipewire-pulse"]))
            e["PULSE_SERVER"] = "unix:" + os.path.join(e["XDG_RUNTIME_DIR"], "pulse", "native")
            if not self.wait_for(lambda: self.run_cmd(["pactl", "info"]).returncode == 0, 10):
                self.fail("pipewire-pulse did not come up")
            for s in ("soak", "soak2"):
                if not any(line.split("\t")[1:2] == [s] for line in
                           self.run_cmd(["pactl", "list", "short", "sinks"]).stdout.splitlines()):
                    self.run_cmd(["pactl", "load-module", "module-null-sink", "sink_name=" + s,
                                  "rate=44100", "format=s16le", "channels=2"], check=True)
        def default_is_soak():
            self.run_cmd(["pactl", "set-default-sink", "soak"])
            r = self.run_cmd(["pactl", "get-default-sink"])
            return r is not None and r.stdout.strip() == "soak"
        if not self.wait_for(default_is_soak, 10):
            self.fail("the null sink did not become the default")
        self.recorders = [Recorder("soak", e), Recorder("soak2", e)]

    def sound_down(self):
        for r in self.recorders:
            r.stop()
        self.old_stretches = getattr(self, "old_stretches", []) + [
            s for r in self.recorders for s in r.snapshot()]
        for p in self.sound:
            p.kill()
            p.wait()

    def stretches(self):
        s = list(getattr(self, "old_stretches", []))
        for r in self.recorders:
            s += r.snapshot()
        return sorted(s)

    # -- the player
    def launch(self):
        self.life += 1
        env = dict(self.env)
        # Half of the lives run in German: the windows and the menu are then the catalogue's
        # (Qt reads LANG and LANGUAGE itself; no system locale is needed).
        self.lang = "de" if self.life % 2 == 0 else "en"
        env["LANG"] = "de_DE.UTF-8" if self.lang == "de" else "C.UTF-8"
        if self.life % 2 == 0:
            env["LANGUAGE"] = "de"
        else:
            # The accessibility bus is up in the first life: the face's accessible tree is
            # built and kept up to date all through it.
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.player_err = os.path.join(self.work, "player%d.err" % self.life)
        self.cue_now = self.cue
        self.disc = self.discs_by_cue[self.cue]
        self.builtin_skin = True  # every run starts with it
        self.volume_full = True
        self.player = subprocess.Popen(
            [self.args.player, "--disc", self.cue, "--sink", "pulse"], env=env,
            stdout=open(os.path.join(self.work, "player%d.out" % self.life), "w"),
            stderr=open(self.player_err, "w"))
        self.stderr_seen = 0
        self.wait_for(lambda: self.state().get("media") == "1", 10,
                      "the player did not read its disc: %s" % self.state())
        self.wait_for(lambda: self.window() is not None, 5, "no player window")
        self.wait_for(self.on_bus, 5, "the player is not on the bus")
        self.ping_on.set()
        # The sound module loads after the first paint and then connects: the first start is
        # heard once it has (and is checked from the first step on).
        self.call(PLAYER, "Play", None, "Play")
        t = time.monotonic()
        self.wait_for(lambda: any(s.t0 > t - 1 for s in self.stretches()), 8,
                      "nothing was heard after the player started playing")
        self.call(PLAYER, "Stop", None, "Stop")

    def on_bus(self):
        try:
            self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "GetNameOwner", GLib.Variant("(s)", (BUS,)),
                               None, Gio.DBusCallFlags.NONE, 1000, None)
            return True
        except GLib.Error:
            return False

    def state(self):
        """What the player says over the bus (answered on its main thread, so never behind a
        command answered before): media, playing, paused, track and shuffle as 0/1 strings."""
        try:
            r = self.bus.call_sync(BUS, PATH, "org.freedesktop.DBus.Properties", "GetAll",
                                   GLib.Variant("(s)", (PLAYER,)), None, Gio.DBusCallFlags.NONE,
                                   2000, None).unpack()[0]
        except GLib.Error:
            return {}
        status = r.get("PlaybackStatus")
        return {"media": "1" if r.get("CanPlay") else "0",
                "playing": "1" if status in ("Playing", "Paused") else "0",
                "paused": "1" if status == "Paused" else "0",
                "track": str(r.get("Metadata", {}).get("xesam:trackNumber", 0)),
                "shuffle": "1" if r.get("Shuffle") else "0"}

    def window(self):
        r = self.run_cmd(["xdotool", "search", "--onlyvisible", "--name", "^Velmora$"])
        ids = r.stdout.split() if r else []
        mine = [i for i in ids if self.pid_of(i) == self.player.pid]
        return mine[0] if mine else None

    def pid_of(self, wid):
        r = self.run_cmd(["xdotool", "getwindowpid", wid])
        try:
            return int(r.stdout.strip())
        except (ValueError, AttributeError):
            return -1

    def windows(self):
        r = self.run_cmd(["xdotool", "search", "--onlyvisible", "--class", "velmora"])
        out = []
        for wid in (r.stdout.split() if r else []):
            n = self.run_cmd(["xdotool", "getwindowname", wid])
            out.append((wid, n.stdout.strip() if n else ""))
        return out

    # -- the bus
    def call(self, iface, method, params=None, what=None, limit=REPLY_LIMIT, may_fail=False):
        t0 = time.monotonic()
        try:
            r = self.bus.call_sync(BUS, PATH, iface, method, params, None, Gio.DBusCallFlags.NONE,
                                   5000, None)
        except GLib.Error as err:
            dt = time.monotonic() - t0
            self.reply_took(dt, what or method)
            if may_fail or "Error.Busy" in err.message or "NotSupported" in err.message:
                return None
            self.fail("%s: %s" % (what or method, err.message))
        dt = time.monotonic() - t0
        self.reply_took(dt, what or method)
        return r.unpack() if r is not None else None

    def reply_took(self, dt, what):
        with self.lock:
            if dt > self.slowest[0]:
                self.slowest = (dt, what)
        if dt > REPLY_LIMIT:
            self.fail("the reply to %s took %.0f ms" % (what, dt * 1000))

    def get(self, prop, iface=PLAYER):
        r = self.call("org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (iface, prop)),
                      "Get " + prop)
        return r[0] if r else None

    def set(self, prop, value, iface=PLAYER):
        self.call("org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", (iface, prop, value)), "Set " + prop)

    def pinger(self):
        """The UI thread's round trip, all through the run: a property read on the player's
        object is answered on its main thread."""
        while True:
            self.ping_on.wait()
            t0 = time.monotonic()
            try:
                self.pingbus.call_sync(BUS, PATH, "org.freedesktop.DBus.Properties", "Get",
                                       GLib.Variant("(ss)", (PLAYER, "PlaybackStatus")), None,
                                       Gio.DBusCallFlags.NONE, 2000, None)
                dt = time.monotonic() - t0
                with self.lock:
                    self.pings += 1
                    self.longest_stall = max(self.longest_stall, dt)
                    if dt > STALL_LIMIT:
                        self.async_fail("the UI thread took %.0f ms to answer a ping" % (dt * 1000))
            except GLib.Error as err:
                if self.ping_on.is_set():
                    with self.lock:
                        self.lost += 1
                    self.async_fail("a ping was lost: %s" % err.message)
            # Every 20 ms: a stall of the UI thread past 100 ms holds at least one ping for
            # longer than that.
            time.sleep(0.02)

    def async_fail(self, what):
        self.pending_async = getattr(self, "pending_async", None) or what

    # -- what is heard
    def heard_at(self, t):
        """The stretch that was arriving at time t (monitor time), or None."""
        for s in reversed(self.stretches()):
            if s.t0 - 0.005 <= t <= s.t1 + 0.005:
                return s
        return None

    def sound_checks_on(self):
        return self.volume_full and time.monotonic() > self.quiet_until

    def expect_start(self, t_cmd, disc, frame, what):
        self.log("command %.3f s ago; expecting disc %d frame %d" % (time.monotonic() - t_cmd, disc.serial, frame))
        """The first stretch that begins after t_cmd starts at frame of disc, within
        START_LIMIT (plus the monitor's latency); none begins at another frame before it."""
        if not self.sound_checks_on() or (disc.pre_track and disc.track_of(frame) == disc.pre_track):
            return
        limit = START_LIMIT + RECORDER_SLACK
        time.sleep(limit + 0.25)
        # The monitor hands frames over up to its device's buffer before they sound.
        new = [s for s in self.stretches() if s.t0 > t_cmd - self.monitor_ahead - 0.02]
        # A track the player began by itself just before the command (its poll at a track's
        # end, in shuffle or repeat) can fall in the monitor's lead; the command's start is the
        # one after it.
        while len(new) > 1 and new[0].t0 < t_cmd and self.begins_a_track(new[0]) and not (
                new[0].tag == disc.tag and abs(new[0].frame0 - frame) <= FRAME_SLACK * RATE):
            new.pop(0)
        if not new:
            cur = self.heard_at(time.monotonic() - 0.05)
            self.fail("%s: nothing new was heard within %.0f ms (now heard: %s)" % (
                what, limit * 1000, self.describe(cur)))
        s = new[0]
        if s.tag != disc.tag or not (frame - FRAME_SLACK * RATE <= s.frame0 <=
                                     frame + (FRAME_SLACK + self.monitor_ahead) * RATE):
            self.fail("%s: heard from %s, not from frame %d of disc %d" % (
                what, self.describe(s), frame, disc.serial))
        if s.t0 - t_cmd > limit:
            self.fail("%s: heard %.0f ms after the command" % (what, (s.t0 - t_cmd) * 1000))
        self.starts_checked += 1

    def begins_a_track(self, x):
        d = self.discs.get(x.tag)
        allowed = (FRAME_SLACK + self.monitor_ahead) * RATE
        return d is not None and any(0 <= x.frame0 - st <= allowed for st in d.starts[:-1])

    def describe(self, s):
        if s is None:
            return "silence"
        d = self.discs.get(s.tag)
        if d is None:
            return "disc tag %d frame %d" % (s.tag, s.frame0)
        t = d.track_of(s.frame0)
        return "disc %d track %d at %.3f s (frame %d) on %s" % (
            d.serial, t, (s.frame0 - d.starts[max(t - 1, 0)]) / RATE, s.frame0, s.sink)

    def check_position(self):
        """MPRIS Position (whole seconds of the track) against the frame heard as it is read."""
        st = self.state()
        if st.get("playing") != "1" or st.get("paused") == "1" or not self.sound_checks_on():
            return
        t0 = time.monotonic()
        pos = self.get("Position")
        t1 = time.monotonic()
        time.sleep(RECORDER_SLACK + 0.05)
        s = self.heard_at((t0 + t1) / 2 + 0.02)
        if s is None or s.tag not in self.discs or s.t0 > t0 - 0.4:
            return  # between stretches, or just after a change
        d = self.discs[s.tag]
        frame = s.frame0 + int(((t0 + t1) / 2 + 0.02 - s.t0) * RATE)
        t = d.track_of(frame)
        if t == d.pre_track or s.tag != self.disc.tag or str(t) != st.get("track"):
            return
        heard = (frame - d.starts[t - 1]) / RATE
        p = pos / 1e6
        slack = 0.03 + RECORDER_SLACK
        if not (p - slack <= heard < p + 1 + slack):
            self.fail("Position reads %.0f s while %.3f s of track %d is heard" % (p, heard, t))
        self.positions_checked += 1

    # -- figures of the process
    def sample(self):
        pid = self.player.pid
        try:
            rss = int(re.search(r"VmRSS:\s+(\d+)", open("/proc/%d/status" % pid).read()).group(1))
            fds = len(os.listdir("/proc/%d/fd" % pid))
            threads = len(os.listdir("/proc/%d/task" % pid))
        except (OSError, AttributeError):
            return
        self.samples.append((time.monotonic(), rss, fds, threads, self.life))

    def check_sockets(self):
        """Every inet socket of the player is on the loopback."""
        pid = self.player.pid
        inodes = set()
        try:
            for fd in os.listdir("/proc/%d/fd" % pid):
                try:
                    link = os.readlink("/proc/%d/fd/%s" % (pid, fd))
                except OSError:
                    continue
                if link.startswith("socket:["):
                    inodes.add(link[8:-1])
        except OSError:
            return
        for table, v6 in (("tcp", False), ("udp", False), ("tcp6", True), ("udp6", True)):
            try:
                lines = open("/proc/%d/net/%s" % (pid, table)).read().splitlines()[1:]
            except OSError:
                continue
            for line in lines:
                f = line.split()
                if f[9] not in inodes:
                    continue
                for addr in (f[1], f[2]):
                    host = addr.split(":")[0]
                    if not v6:
                        ip = socket.inet_ntoa(struct.pack("<I", int(host, 16)))
                        ok = ip.startswith("127.") or ip == "0.0.0.0"
                    else:
                        ok = host in ("0" * 32, "0" * 31 + "1", "00000000000000000000000001000000") or \
                            host.startswith("0000000000000000FFFF00000100007F") or host.endswith("0100007F")
                    if not ok:
                        self.fail("the player has a socket beyond the loopback: %s %s" % (table, line))

    def check_cache(self):
        root = os.path.join(self.work, "cache", "velmora")
        total = 0
        for dirpath, _, files in os.walk(root):
            for n in files:
                p = os.path.join(dirpath, n)
                total += os.path.getsize(p)
                if n.endswith(".json"):
                    try:
                        entry = json.load(open(p))
                    except (ValueError, OSError) as err:
                        self.fail("the names cache holds a damaged entry %s: %s" % (n, err))
                    if not isinstance(entry, dict) or entry.get("disc") != n[:-len(".json")]:
                        self.fail("the names cache entry %s is not its disc's" % n)
        if total > CACHE_CAP:
            self.fail("the names cache holds %d bytes, over its cap" % total)

    def check_stderr(self):
        try:
            lines = open(self.player_err, errors="replace").read().splitlines()
        except OSError:
            return
        for line in lines[self.stderr_seen:]:
            self.stderr_seen += 1
            if not any(re.match(p, line) for p in EXPECTED_STDERR):
                self.fail("unexpected on stderr: %s" % line)
            self.log("stderr: " + line)

    def check_alive(self):
        if self.player.poll() is not None:
            self.fail("the player ended with status %d" % self.player.returncode)
        if getattr(self, "pending_async", None):
            what, self.pending_async = self.pending_async, None
            self.fail(what)

    def check_boxes(self, allowed=()):
        for wid, name in self.windows():
            if name in ("Velmora", "velmora", "") or name in allowed:
                continue
            if self.pid_of(wid) != self.player.pid:
                continue
            self.fail("an unexpected window is open: %r" % name)

    def check_jumps(self):
        """Every new stretch heard is explained: it goes on from the one before (a pause, the
        monitor's own few milliseconds), begins a track (shuffle, repeat, the selection, the
        disc's order), or follows a command, a server restart or a sink move. Anything else is
        a skip the user hears."""
        now = time.monotonic()
        allowed = (FRAME_SLACK + self.monitor_ahead) * RATE
        heard = [x for x in self.stretches() if x.t0 > self.jumps_seen_until - 30]
        prev = None
        for x in heard:
            if x.t0 <= self.jumps_seen_until or x.t0 > now - 0.3:
                prev = x if x.t0 <= self.jumps_seen_until else prev
                continue
            self.jumps_seen_until = x.t0
            d = self.discs.get(x.tag)
            if prev is None or d is None:
                prev = x
                continue
            goes_on = x.tag == prev.tag and -FRAME_SLACK * RATE <= x.frame0 - prev.frame1 <= allowed
            track_start = self.begins_a_track(x)
            commanded = any(b - 0.1 <= x.t0 <= e + START_LIMIT + RECORDER_SLACK + 0.3
                            for b, e in self.windows_of_commands)
            quiet = any(b <= x.t0 <= e for b, e in self.quiet_windows)
            if not (goes_on or track_start or commanded or quiet):
                self.fail("the sound jumped from %s (to frame %d) to %s with no command" % (
                    self.describe(prev), prev.frame1, self.describe(x)))
            prev = x

    def checks(self):
        self.check_jumps()
        self.check_alive()
        self.check_stderr()
        self.check_boxes()
        self.sample()
        self.check_sockets()

    # -- the steps
    def face(self):
        w = self.window()
        if w is None:
            # Minimized to the tray: the right click on the tray brings it back.
            self.call("org.mpris.MediaPlayer2", "Raise", None, "Raise")
            self.wait_for(lambda: self.window() is not None, 3, "Raise did not bring the window back")
            w = self.window()
        return w

    def xdo(self, *args):
        self.run_cmd(["xdotool"] + list(args), timeout=5)

    def current(self):
        st = self.state()
        try:
            return int(st.get("track", "0"))
        except ValueError:
            return 0

    def wait_playing(self, track=None, limit=2.0):
        def ok():
            st = self.state()
            return st.get("playing") == "1" and st.get("paused") == "0" and (
                track is None or st.get("track") == str(track))
        return self.wait_for(ok, limit)

    def full_volume(self):
        if not self.volume_full:
            self.set("Volume", GLib.Variant("d", 1.0))
            time.sleep(0.3)
            self.volume_full = True

    def step_mpris(self, r):
        self.full_volume()
        m = r.choice(["Play", "Pause", "PlayPause", "Stop", "Next", "Previous", "Seek",
                      "SetPosition", "GoTo", "GetTracksMetadata", "Raise", "LoopStatus",
                      "Shuffle", "Volume", "GetAll"])
        self.step_kind = "mpris " + m
        st = self.state()
        d = self.disc
        if m in ("Play", "Pause", "PlayPause", "Stop", "Next", "Previous"):
            t_cmd = time.monotonic()
            self.call(PLAYER, m, None, m)
            if m in ("Next", "Previous") and st.get("playing") == "1" and st.get("paused") == "0" \
                    and self.wait_for(lambda: self.state().get("track") != st.get("track"), 1.5):
                if self.wait_playing():
                    t = self.current()
                    self.expect_start(t_cmd, d, d.starts[t - 1], "%s to track %d" % (m, t))
        elif m in ("Seek", "SetPosition"):
            if st.get("playing") != "1" or st.get("paused") == "1":
                self.call(PLAYER, "Play", None, "Play")
                if not self.wait_playing():
                    return
                time.sleep(START_LIMIT + RECORDER_SLACK + 0.1)  # that start is not the seek's
            t = self.current()
            length = d.sectors[t - 1] * SECTOR_FRAMES // RATE
            target = r.randint(0, max(0, length - 4))
            meta = self.get("Metadata")
            tid = meta.get("mpris:trackid", "/")
            t_cmd = time.monotonic()
            if m == "SetPosition":
                self.call(PLAYER, "SetPosition", GLib.Variant("(ox)", (tid, target * 1000000)), m)
            else:
                pos = self.get("Position")
                t_cmd = time.monotonic()
                self.call(PLAYER, "Seek", GLib.Variant("(x)", (target * 1000000 - pos,)), m)
                target = max(0, pos // 1000000 + (target * 1000000 - pos) // 1000000)
            if self.current() == t and self.state().get("playing") == "1":
                self.expect_start(t_cmd, d, d.starts[t - 1] + target * RATE, "%s to %d s" % (m, target))
        elif m == "GoTo":
            ids = self.get("Tracks", TRACKLIST)
            if not ids:
                return
            t = r.randint(1, len(ids))
            t_cmd = time.monotonic()
            self.call(TRACKLIST, "GoTo", GLib.Variant("(o)", (ids[t - 1],)), m)
            if self.wait_playing(t):
                self.expect_start(t_cmd, d, d.starts[t - 1], "GoTo track %d" % t)
            else:
                self.fail("GoTo track %d: %s" % (t, self.state()))
        elif m == "GetTracksMetadata":
            ids = self.get("Tracks", TRACKLIST) or []
            self.call(TRACKLIST, m, GLib.Variant("(ao)", (ids,)), m)
        elif m == "Raise":
            self.call("org.mpris.MediaPlayer2", "Raise", None, m)
        elif m == "LoopStatus":
            # Track is refused (the player repeats the whole disc) and changes nothing.
            self.set(m, GLib.Variant("s", r.choice(["None", "Playlist", "Track"])))
        elif m == "Shuffle":
            self.set(m, GLib.Variant("b", r.random() < 0.3))
        elif m == "Volume":
            v = r.choice([0.2, 0.5, 0.8, 1.0])
            self.set(m, GLib.Variant("d", v))
            self.volume_full = v == 1.0
        elif m == "GetAll":
            for iface in (PLAYER, TRACKLIST, "org.mpris.MediaPlayer2"):
                self.call("org.freedesktop.DBus.Properties", "GetAll", GLib.Variant("(s)", (iface,)), m)

    def step_key(self, r):
        w = self.face()
        # Tab moves the focus frame; Space on it is left out, as the soak cannot tell which
        # button (the close button among them) holds the focus by then.
        k = r.choice(["z", "x", "c", "v", "b", "r", "s", "x", "b", "ctrl+a", "ctrl+e", "Tab",
                      "shift+Tab"])
        self.step_kind = "key " + k
        st = self.state()
        self.xdo("windowactivate", "--sync", w)
        t_cmd = time.monotonic()
        self.xdo("key", *k.split())
        if k == "x" and st.get("playing") == "0":
            if self.wait_playing():
                t = self.current()
                self.expect_start(t_cmd, self.disc, self.disc.starts[t - 1], "X from stopped")
        if k == "c" and st.get("paused") == "1":
            self.check_resume(t_cmd)

    def check_resume(self, t_cmd):
        before = [s for s in self.stretches() if s.t1 < t_cmd]
        # A seek while paused plays on from there with the pause flag kept (the drive is sent
        # "play from"; the flags stay as they were): then there is no silence to resume from.
        if self.heard_at(t_cmd - 0.05) is not None:
            return
        if not self.wait_playing() or not before:
            return
        last = before[-1]
        # What was paused on the flagged track was heard de-emphasised, so not as frames: the
        # last stretch heard then is an older one, from another track.
        d = self.disc
        if (last.tag != d.tag or d.pre_track and self.current() == d.pre_track
                or d.track_of(last.frame1) != self.current()):
            return
        self.expect_start(t_cmd, self.disc, last.frame1, "resume")

    def step_click(self, r):
        w = self.face()
        name, x, y = r.choice([("previous", 27, 97), ("play", 50, 97), ("pause", 73, 97),
                               ("stop", 96, 97), ("next", 119, 97), ("minimize", 248, 8)])
        self.step_kind = "click " + name
        st = self.state()
        t_cmd = time.monotonic()
        self.xdo("mousemove", "--window", w, str(x), str(y), "click", "1")
        if name == "play" and st.get("playing") == "0" and self.wait_playing():
            t = self.current()
            self.expect_start(t_cmd, self.disc, self.disc.starts[t - 1], "play button from stopped")
        if name == "pause" and st.get("paused") == "1":
            self.check_resume(t_cmd)

    def step_drag(self, r):
        w = self.face()
        self.step_kind = "drag position"
        end = 176 if self.builtin_skin else 260
        x0, x1 = r.randint(20, end - 6), r.randint(20, end)
        self.xdo("mousemove", "--window", w, str(x0), "77", "mousedown", "1")
        for x in range(x0, x1, 6 if x1 > x0 else -6):
            self.xdo("mousemove", "--window", w, str(x), "77")
        self.xdo("mousemove", "--window", w, str(x1), "77", "mouseup", "1")
        if r.random() < 0.3:
            self.step_kind = "drag volume"
            if self.builtin_skin:  # the knob, turned by an upward drag
                self.xdo("mousemove", "--window", w, "247", "100", "mousedown", "1",
                         "mousemove", "--window", w, "247", "75", "mouseup", "1")
            else:  # the slider
                self.xdo("mousemove", "--window", w, "120", "63", "mousedown", "1",
                         "mousemove", "--window", w, "150", "63", "mouseup", "1")
            self.volume_full = False

    def popups(self, main):
        out = []
        for wid, name in self.windows():
            if wid == main or name not in ("", "velmora"):
                continue
            g = self.run_cmd(["xdotool", "getwindowgeometry", "--shell", wid])
            if g:
                v = dict(l.split("=") for l in g.stdout.split())
                if int(v["WIDTH"]) > 24 or int(v["HEIGHT"]) > 24:  # not the tray icon
                    out.append((wid, int(v["X"]), int(v["Y"])))
        return out

    # The menu's items by their mnemonics: Options (Repeat, Shuffle, Play Selected Tracks,
    # Always On Top, EasyMove) and Playback (Previous, Play, Pause, Stop, Next).
    # The menu's paths by their mnemonics in each life's language: every item of Options but
    # the skin chooser, and every item of Playback.
    MENU_PATHS = {
        "en": [("o", "r"), ("o", "s"), ("o", "t"), ("o", "a"), ("o", "e"), ("b", "r"), ("b", "p"),
               ("b", "a"), ("b", "s"), ("b", "n"), ("Escape",), ("Down", "Escape")],
        "de": [("o", "w"), ("o", "z"), ("o", "a"), ("o", "i"), ("o", "e"), ("w", "v"), ("w", "a"),
               ("w", "p"), ("w", "s"), ("w", "n"), ("Escape",), ("Down", "Escape")],
    }
    # The secondary windows' captions in each life's language (the player's own catalogue).
    TITLES = {
        "en": {"play list": "Velmora Play List", "skins": "Skins"},
        "de": {"play list": "Velmora-Wiedergabeliste", "skins": "Skins"},
    }

    def step_menu(self, r):
        w = self.face()
        path = r.choice(self.MENU_PATHS[self.lang])
        self.step_kind = "menu " + " ".join(path)
        self.xdo("mousemove", "--window", w, "100", "62", "click", "3")
        self.wait_for(lambda: self.popups(w), 2, "the pop-up menu did not open")
        for k in path:
            time.sleep(0.08)
            self.xdo("key", k)
        if not self.wait_for(lambda: not self.popups(w), 1):
            self.xdo("key", "Escape")
            self.xdo("key", "Escape")
        self.wait_for(lambda: not self.popups(w), 2, "the pop-up menu did not close")

    def tray(self):
        r = self.run_cmd(["xwininfo", "-root", "-tree"])
        for line in (r.stdout.splitlines() if r else []):
            m = re.search(r'"velmora": \("velmora" "velmora"\)\s+22x22\+[-0-9]+\+[-0-9]+\s+\+(\d+)\+(\d+)', line)
            if m:
                return int(m.group(1)) + 11, int(m.group(2)) + 11
        return None

    def step_tray(self, r):
        at = self.tray()
        what = r.choice(["left", "left", "double", "right", "rightdouble"])
        self.step_kind = "tray " + what
        if at is None:
            self.fail("no tray icon")
        x, y = map(str, at)
        st = self.state()
        t_cmd = time.monotonic()
        if what == "left":
            self.xdo("mousemove", x, y, "click", "1")
            if st.get("playing") == "0" and self.wait_playing():
                t = self.current()
                self.expect_start(t_cmd, self.disc, self.disc.starts[t - 1], "tray from stopped")
        elif what == "double":
            self.xdo("mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "1")
        elif what == "right":
            self.xdo("mousemove", x, y, "click", "3")
        else:
            self.xdo("mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "3")
        time.sleep(0.4)

    def named_window(self, title, limit=3):
        found = []

        def look():
            r = self.run_cmd(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)])
            found[:] = r.stdout.split() if r else []
            return bool(found)
        return found[0] if self.wait_for(look, limit) else None

    def step_playlist(self, r):
        w = self.face()
        self.step_kind = "play list"
        # The built-in skin has the button beside the position bar; a Winamp-layout skin
        # above it on the right.
        x, y = ("195", "77") if self.builtin_skin else ("253", "64")
        self.xdo("mousemove", "--window", w, x, y, "click", "1")
        pl = self.named_window(self.TITLES[self.lang]["play list"])
        if pl is None:
            # Skins without the play list button: from the menu's keyboard path is not fixed,
            # so leave it for this skin.
            self.fail("the play list button did not open the play list")
        n = len(self.disc.sectors)
        picks = sorted(r.sample(range(n), r.randint(1, min(3, n))))
        self.xdo("mousemove", "--window", pl, "40", str(8 + 14 * picks[0]), "click", "1")
        for p in picks[1:]:
            self.xdo("keydown", "ctrl", "mousemove", "--window", pl, "40", str(8 + 14 * p),
                     "click", "1", "keyup", "ctrl")
        if r.random() < 0.2:
            self.xdo("mousemove", "--window", pl, "148", "248", "click", "1")  # Cancel
        else:
            self.full_volume()
            t_cmd = time.monotonic()
            self.xdo("mousemove", "--window", pl, "50", "248", "click", "1")  # Play
            if self.wait_playing():
                t = self.current()
                self.expect_start(t_cmd, self.disc, self.disc.starts[t - 1], "play selection (track %d)" % t)
            self.xdo("mousemove", "--window", pl, "148", "248", "click", "1")
        self.wait_for(lambda: self.named_window(self.TITLES[self.lang]["play list"], 0.1) is None, 3,
                      "the play list did not close")

    def step_skin(self, r):
        w = self.face()
        self.step_kind = "skin chooser"
        # From the pop-up menu: Options, then "Select Skin..." in the submenu beside it.
        self.xdo("mousemove", "--window", w, "100", "62", "click", "3")
        self.wait_for(lambda: self.popups(w), 2, "the pop-up menu did not open")
        (_, mx, my), = self.popups(w)[:1]
        self.xdo("mousemove", str(mx + 30), str(my + 35))
        sub = []
        self.wait_for(lambda: sub.extend(p for p in self.popups(w) if p[1] != mx) or sub, 2,
                      "the Options submenu did not open")
        self.xdo("mousemove", str(sub[0][1] + 30), str(sub[0][2] + 10), "click", "1")
        ch = self.named_window(self.TITLES[self.lang]["skins"])
        if ch is None:
            self.fail("Select Skin... did not open the skin chooser")
        self.check_boxes((self.TITLES[self.lang]["skins"],))
        row = r.randint(0, 6)
        self.step_kind = "skin chooser row %d" % row
        self.xdo("mousemove", "--window", ch, "40", "8", "click", "1")
        if row:
            self.xdo("key", "--window", ch, "--repeat", str(row), "--delay", "5", "Down")
        ok = r.random() < 0.85
        self.xdo("mousemove", "--window", ch, "40" if ok else "190", "235", "click", "1")
        if ok:
            self.builtin_skin = row == 0
        self.wait_for(lambda: self.named_window(self.TITLES[self.lang]["skins"], 0.1) is None, 5, "the skin chooser stayed open")

    def step_launch(self, r):
        how = r.choice(["raise", "play", "other"])
        self.step_kind = "second launch " + how
        argv = [self.args.player, "--sink", "pulse"]
        if how == "play":
            argv.append("play")
        elif how == "other":
            argv += ["--disc", self.other_cue if self.cue_now == self.cue else self.cue, "PLAY"]
        self.full_volume()
        t_cmd = time.monotonic()
        res = self.run_cmd(argv, timeout=10)
        if res is None or res.returncode != 0:
            self.fail("the second launch: %s" % (res.stderr if res else "hung"))
        if how == "other":
            self.cue_now = argv[-2]
            self.disc = self.other if self.cue_now == self.other_cue else self.discs_by_cue[self.cue]
            self.wait_for(lambda: self.state().get("media") == "1", 3, "the other disc was not read")
        if how != "raise":
            if not self.wait_playing(1, 3):
                self.fail("the second launch did not play track 1: %s" % self.state())
            self.expect_start(t_cmd, self.disc, 0, "second launch " + how)

    def step_door(self, r):
        w = self.face()
        swap = r.random() < 0.6 and self.cue_now == self.cue
        self.step_kind = "door" + (" and swap" if swap else "")
        self.xdo("mousemove", "--window", w, "147", "97", "click", "1")
        if not self.wait_for(lambda: self.state().get("media") == "0", 3):
            # The other disc (launched by path) has a door of its own too.
            self.fail("eject did not open the door: %s" % self.state())
        if swap:
            self.serial += 1
            if self.serial % 16 == self.other.tag:
                self.serial += 1
            disc = disc_for(self.serial)
            self.discs[disc.tag] = disc
            self.discs_by_cue[self.cue] = disc
            disc.write(self.drive)
            mode = r.choice(["answer", "answer", "slow", "hung", "garbage", "503"])
            self.names.set_mode(mode)
            self.step_kind += " (lookup %s)" % mode
            if self.cue_now == self.cue:
                self.disc = disc
        time.sleep(r.uniform(0.2, 1.5))
        self.xdo("mousemove", "--window", self.face(), "147", "97", "click", "1")
        self.wait_for(lambda: self.state().get("media") == "1", 4,
                      "closing the door did not read the disc: %s" % self.state())
        if swap:
            n = len(self.disc.sectors)
            self.wait_for(lambda: self.get("Tracks", TRACKLIST) is not None and
                          len(self.get("Tracks", TRACKLIST)) == n, 3,
                          "the track list does not hold the new disc's %d tracks" % n)

    def step_server(self, r):
        self.step_kind = "sound server killed"
        t_kill = time.monotonic()
        self.quiet_until = t_kill + 1e9
        self.sound_down()
        time.sleep(r.uniform(0.2, 3))
        self.step_kind = "sound server restarted"
        self.sound_up()
        # The sound comes back within a couple of seconds, from the position reached.
        self.quiet_until = time.monotonic() + 4
        self.quiet_windows.append((t_kill, self.quiet_until))

    def step_move(self, r):
        self.step_kind = "stream moved"
        lines = self.run_cmd(["pactl", "list", "short", "sink-inputs"]).stdout.splitlines()
        if not lines:
            return
        idx = lines[0].split()[0]
        target = r.choice(["soak", "soak2"])
        self.step_kind = "stream moved to " + target
        self.quiet_until = time.monotonic() + 1.5
        self.run_cmd(["pactl", "move-sink-input", idx, target])

    def step_position(self, r):
        self.step_kind = "position read"
        if r.random() < 0.5:
            self.check_position()
        else:
            self.step_kind = "position tick"
            self.check_position_tick()

    def check_position_tick(self):
        """Position says whole seconds; the moment it moves on to the next is when that
        second's first frame is heard, to the frame: read it every few milliseconds across a
        tick and compare the frame heard then, within 30 ms either way (and what the monitor
        hands over early or late)."""
        st = self.state()
        if st.get("playing") != "1" or st.get("paused") == "1" or not self.sound_checks_on():
            return
        last = self.get("Position")
        t_last = time.monotonic()
        end = t_last + 1.2
        while time.monotonic() < end:
            time.sleep(0.004)
            pos = self.get("Position")
            now = time.monotonic()
            if pos != last:
                break
            last, t_last = pos, now
        else:
            return
        if pos != last + 1000000:
            return  # a track change or a seek meanwhile
        t_tick = (t_last + now) / 2
        time.sleep(RECORDER_SLACK + 0.1)
        s = self.heard_at(t_tick)
        if s is None or s.tag != self.disc.tag or s.t0 > t_tick - 0.4:
            return
        d = self.disc
        frame = s.frame0 + (t_tick - s.t0) * RATE
        t = d.track_of(int(frame))
        if t == d.pre_track or str(t) != self.state().get("track"):
            return
        off = (d.starts[t - 1] + pos / 1e6 * RATE - frame) / RATE
        self.position_offsets.append(off)
        self.log("the position ticked to %d s %.1f ms from the frame heard then" % (pos // 1000000, off * 1000))
        if not (-(POSITION_SLACK + self.monitor_ahead) <= off <= POSITION_SLACK + RECORDER_SLACK):
            self.fail("Position ticked to %d s when %.3f s of track %d was heard (%.0f ms off)" % (
                pos // 1000000, (frame - d.starts[t - 1]) / RATE, t, off * 1000))
        self.positions_checked += 1

    def step_wait(self, r):
        self.step_kind = "wait"
        time.sleep(r.uniform(0.3, 2.5))

    STEPS = [("mpris", 30), ("key", 14), ("click", 10), ("drag", 4), ("menu", 4), ("tray", 6),
             ("playlist", 4), ("skin", 3), ("launch", 3), ("door", 4), ("server", 1), ("move", 2),
             ("position", 12), ("wait", 10)]

    def draw(self, step):
        r = random.Random("%d:%d" % (self.seed, step))
        kinds, weights = zip(*self.STEPS)
        return r.choices(kinds, weights)[0], r

    def run_step(self, step):
        self.step = step
        kind, r = self.draw(step)
        # A start the last step caused sounds within START_LIMIT: one step's start is not
        # taken for the next one's.
        time.sleep(max(0.0, getattr(self, "step_end", 0) + START_LIMIT + RECORDER_SLACK + 0.05 -
                       time.monotonic()))
        self.step_kind = kind
        self.counts[kind] += 1
        t_begin = time.monotonic()
        getattr(self, "step_" + kind)(r)
        self.step_kind = kind if not self.step_kind else self.step_kind
        self.log("done")
        if r.random() < 0.3:
            self.check_position()
        if kind not in ("wait", "position"):
            self.windows_of_commands.append((t_begin, time.monotonic()))
        self.checks()
        self.step_end = time.monotonic()

    def finish_life(self):
        """Quit over the bus: the player ends at once with status 0."""
        self.ping_on.clear()
        time.sleep(0.1)
        self.step_kind = "Quit"
        self.call("org.mpris.MediaPlayer2", "Quit", None, "Quit")
        try:
            rc = self.player.wait(5)
        except subprocess.TimeoutExpired:
            self.fail("Quit did not end the player")
        if rc != 0:
            self.fail("the player exited with %d after Quit" % rc)
        self.check_stderr()

    def main(self):
        self.t_start = time.monotonic()
        end = self.t_start + self.args.minutes * 60
        half = self.t_start + self.args.minutes * 30
        try:
            self.session()
            self.discs_by_cue = {self.cue: self.disc}
            self.launch()
            if self.args.replay_step is not None:
                for s in range(self.args.replay_from or self.args.replay_step, self.args.replay_step + 1):
                    self.run_step(s)
            else:
                step = 0
                while time.monotonic() < end:
                    if self.life == 1 and time.monotonic() > half:
                        self.finish_life()
                        self.stop_atspi()
                        self.launch()
                    self.run_step(step)
                    step += 1
            self.step += 1
            self.step_kind = "end"
            self.checks()
            self.check_cache()
            self.check_growth()
            self.finish_life()
        except Failure:
            pass
        return self.report()

    def stop_atspi(self):
        # The second half of the run goes without the accessibility bus.
        for name, p in self.procs:
            if name == "atspi":
                for c in subprocess.run(["pgrep", "-P", str(p.pid)], capture_output=True,
                                        text=True).stdout.split():
                    try:
                        os.kill(int(c), signal.SIGTERM)
                    except OSError:
                        pass
                self.end(p)

    def slope(self, life):
        pts = [(t, rss) for t, rss, _, _, l in self.samples if l == life]
        if len(pts) < 4:
            return None, pts
        t0 = pts[0][0]
        warm = [(t, v) for t, v in pts if t - t0 >= self.warmup(pts)]
        if len(warm) < 3:
            return None, pts
        n = len(warm)
        mt = sum(t for t, _ in warm) / n
        mv = sum(v for _, v in warm) / n
        var = sum((t - mt) ** 2 for t, _ in warm)
        if var == 0:
            return None, pts
        k = sum((t - mt) * (v - mv) for t, v in warm) / var  # KiB per second
        return k * 3600 / 1024, warm

    def warmup(self, pts):
        return min(300.0, (pts[-1][0] - pts[0][0]) / 3)

    def check_growth(self):
        for life in range(1, self.life + 1):
            slope, warm = self.slope(life)
            span = warm[-1][0] - warm[0][0] if len(warm) > 1 else 0
            if slope is not None and span >= 600 and slope > RSS_SLOPE_LIMIT:
                self.fail("player %d: RSS grows %.2f MiB/h after warm-up" % (life, slope))
            if slope is not None and span < 600 and warm[-1][1] - min(v for _, v in warm) > 8 * 1024:
                self.fail("player %d: RSS grew %d KiB after warm-up" % (life, warm[-1][1] - warm[0][1]))
            s = [x for x in self.samples if x[4] == life]
            if len(s) >= 4:
                t0 = s[0][0]
                ws = [x for x in s if x[0] - t0 >= self.warmup([(x[0], 0) for x in s])]
                # A lookup in flight holds a socket and a thread or two for a while: the last
                # quarter's median against the first quarter's most, so only a trend counts.
                q = max(1, len(ws) // 4)
                first_fd = max(x[2] for x in ws[:q])
                first_th = max(x[3] for x in ws[:q])
                last_fd = sorted(x[2] for x in ws[-q:])[q // 2]
                last_th = sorted(x[3] for x in ws[-q:])[q // 2]
                if last_fd > first_fd + 3:
                    self.fail("player %d: descriptors grew from %d to %d" % (life, first_fd, last_fd))
                if last_th > first_th + 2:
                    self.fail("player %d: threads grew from %d to %d" % (life, first_th, last_th))

    def report(self):
        hours = (time.monotonic() - self.t_start) / 3600
        print("soak: seed %d, server %s, %.3f h (%.1f min), %d steps" % (
            self.seed, self.args.server, hours, hours * 60, self.step))
        print("commands by kind: " + ", ".join("%s %d" % kv for kv in sorted(self.counts.items())))
        print("starts checked: %d, positions checked: %d" % (self.starts_checked, self.positions_checked))
        if self.position_offsets:
            print("position ticks: %d, from %.1f to %.1f ms off the frame heard" % (
                len(self.position_offsets), min(self.position_offsets) * 1000,
                max(self.position_offsets) * 1000))
        print("slowest reply: %.1f ms (%s); UI pings %d, lost %d, longest stall %.1f ms" % (
            self.slowest[0] * 1000, self.slowest[1], self.pings, self.lost, self.longest_stall * 1000))
        for life in range(1, self.life + 1):
            s = [x for x in self.samples if x[4] == life]
            if not s:
                continue
            slope, _ = self.slope(life)
            print("player %d: RSS %d -> %d KiB, slope %s MiB/h; fds %d -> %d; threads %d -> %d" % (
                life, s[0][1], s[-1][1], "%.2f" % slope if slope is not None else "n/a",
                s[0][2], s[-1][2], s[0][3], s[-1][3]))
        print("name requests served: %d; work folder: %s" % (self.names.requests, self.work))
        for f in self.failures:
            print("FAIL: " + f)
            print("replay: %s --seed %d --server %s --replay-step %d" % (
                sys.argv[0], self.seed, self.args.server, int(f.split(" step ")[1].split()[0])))
        if not self.failures:
            print("PASS")
        return 1 if self.failures else 0

    def cleanup(self):
        self.ping_on.clear()
        if self.player is not None and self.player.poll() is None:
            self.player.kill()
            self.player.wait()
        for r in getattr(self, "recorders", []):
            r.stop()
        self.stop_atspi()
        for name, p in reversed(self.procs):
            self.end(p)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--player", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--minutes", type=float, default=60)
    ap.add_argument("--server", choices=["pulse", "pipewire"], default="pulse")
    ap.add_argument("--replay-step", type=int)
    ap.add_argument("--replay-from", type=int, help="with --replay-step: run steps FROM..N")
    ap.add_argument("--keep", help="work folder (kept)")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    if not os.access(args.player, os.X_OK):
        fail_exit("no player at %s" % args.player)
    require("Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "dbus-daemon", "pactl", "parec",
            *(["pulseaudio"] if args.server == "pulse" else ["pipewire", "pipewire-pulse", "wireplumber"]))
    # Ended from outside (a CTest timeout, a kill): everything started is still ended by PID.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    soak = Soak(args)
    rc = 1
    try:
        rc = soak.main()
    finally:
        soak.cleanup()
        # A failing run keeps its folder (logs, the state, the requests) for a look.
        if rc == 0 and not args.keep:
            shutil.rmtree(soak.work, ignore_errors=True)
    sys.exit(rc)


if __name__ == "__main__":
    main()
