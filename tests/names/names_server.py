#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The name services for the end-to-end test, on 127.0.0.1: a disc ID lookup that knows every
disc (it answers in the web service's JSON for the ID asked about, with three tracks) and the
cover archive with one front image behind a redirect. Each request goes to LOG as one line:
the path and the User-Agent. The port goes to PORTFILE once the server listens. With
"unknown" it knows no disc: every lookup, by ID or by table of contents, is a 404.

    names_server.py PORTFILE LOG [unknown]
"""
import http.server
import json
import struct
import sys
import zlib

RELEASE = "6a1f3c2e-6b1d-4c8e-9a7e-3b2c1d0e9f11"


def png():
    rows = b"".join(b"\0" + b"\x20\x80\xc0" * 8 for _ in range(8))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def credit(*names):
    return [{"name": n, "joinphrase": j, "artist": {"id": RELEASE, "name": n}} for n, j in names]


def answer(disc_id):
    titles = ["Ōsaka Nights", "Jóga", "Ça va"]
    tracks = [{"id": RELEASE, "number": str(i + 1), "position": i + 1, "title": t,
               "artist-credit": credit(("Björk", " feat. "), ("Īva Līna", "")),
               "recording": {"id": RELEASE, "title": t + " (recording)"}}
              for i, t in enumerate(titles)]
    return {"id": disc_id, "releases": [{
        "id": RELEASE, "title": "Nordlys – Samlingen",
        "artist-credit": credit(("Ada North", " & "), ("The Ferrymen", "")),
        "cover-art-archive": {"artwork": True, "front": True, "back": False, "count": 1},
        "media": [{"position": 2, "format": "CD", "track-count": 3,
                   "discs": [{"id": disc_id}], "tracks": tracks}]}]}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(self.path + " UA=" + self.headers.get("User-Agent", "") + "\n")
        path = self.path.split("?")[0]
        if path.startswith("/ws/2/discid/") and sys.argv[3:] != ["unknown"]:
            self.reply(200, json.dumps(answer(path.rsplit("/", 1)[1])).encode(), "application/json")
        elif path == "/release/%s/front-250" % RELEASE:
            self.send_response(307)
            self.send_header("Location", "/images/front.png")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/images/front.png":
            self.reply(200, png(), "image/png")
        else:
            self.reply(404, b"{}", "application/json")

    def reply(self, status, body, kind):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
