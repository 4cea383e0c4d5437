#!/usr/bin/env python3
"""The Launcher library's local web service for its tests.

Usage: test_server.py ROOT. Binds 127.0.0.1 on a free port and prints the port on its first
line. Serves /api/launcher/builds/<id>/<build> from ROOT/builds/<id>/<build> and
/api/launcher/files/<sha256> from ROOT/files/<sha256> (Range requests answer 206, a start at or
past the end 416). Files beside a served file steer its answers:
  <file>.status  "<code> [text]": answer that status with the text (default "error")
  <file>.damage  "<n>": the next n answers have one byte changed
  <file>.slow    present: the body trickles (a build list waits up to 10 s first)
Requests must carry "User-Agent: Vorn-Launcher" (else 400); when ROOT/invite exists they must
carry "Authorization: Bearer <its text>", and when ROOT/session exists "X-Vorn-Session: <its
text>" (else 401). Every request is logged to ROOT/log.txt as
"<monotonic seconds> TAB <path> TAB <range or -> TAB <status>".
"""
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = sys.argv[1]
LOCK = threading.Lock()
DAMAGE = {}  # served path -> answers still to damage


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace").strip()
    except OSError:
        return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, status):
        line = "%.3f\t%s\t%s\t%d\n" % (time.monotonic(), self.path, self.headers.get("Range") or "-", status)
        with LOCK:
            with open(os.path.join(ROOT, "log.txt"), "a") as f:
                f.write(line)

    def answer(self, status, body, extra=None):
        self.record(status)
        self.send_response(status)
        self.send_header("Content-Type", "text/plain" if status >= 300 else "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def trickle(self, status, body, extra):
        self.record(status)
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra.items():
            self.send_header(k, v)
        self.end_headers()
        try:
            for at in range(0, len(body), 8192):
                self.wfile.write(body[at:at + 8192])
                self.wfile.flush()
                time.sleep(0.05)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def headers_refused(self):
        if self.headers.get("User-Agent") != "Vorn-Launcher":
            self.answer(400, b"bad agent\n")
            return True
        invite = read_text(os.path.join(ROOT, "invite"))
        if invite is not None and self.headers.get("Authorization") != "Bearer " + invite:
            self.answer(401, b"no invite\n")
            return True
        session = read_text(os.path.join(ROOT, "session"))
        if session is not None and self.headers.get("X-Vorn-Session") != session:
            self.answer(401, b"no session\n")
            return True
        return False

    def do_GET(self):
        prefix = "/api/launcher/"
        if not self.path.startswith(prefix):
            return self.answer(404, b"unknown route\n")
        rel = self.path[len(prefix):]
        parts = rel.split("/")
        if not ((len(parts) == 3 and parts[0] == "builds") or (len(parts) == 2 and parts[0] == "files")) \
                or any(p in ("", ".", "..") for p in parts):
            return self.answer(404, b"unknown route\n")
        if self.headers_refused():
            return
        path = os.path.join(ROOT, *parts)
        status = read_text(path + ".status")
        if status:
            code, _, text = status.partition(" ")
            return self.answer(int(code), (text or "error").encode() + b"\n")
        slow = os.path.exists(path + ".slow")
        if slow and parts[0] == "builds":
            for _ in range(200):
                time.sleep(0.05)
        try:
            with open(path, "rb") as f:
                body = f.read()
        except OSError:
            return self.answer(404, b"not here\n")
        extra = {}
        status = 200
        rng = self.headers.get("Range")
        if parts[0] == "files" and rng and rng.startswith("bytes="):
            start = int(rng[6:].split("-")[0])
            if start >= len(body):
                return self.answer(416, b"")
            extra["Content-Range"] = "bytes %d-%d/%d" % (start, len(body) - 1, len(body))
            body = body[start:]
            status = 206
        with LOCK:
            if path not in DAMAGE:
                DAMAGE[path] = int(read_text(path + ".damage") or 0)
            damaged = DAMAGE[path] > 0
            if damaged:
                DAMAGE[path] -= 1
        if damaged and body:
            body = bytes([body[0] ^ 0xFF]) + body[1:]
        if slow:
            return self.trickle(status, body, extra)
        self.answer(status, body, extra)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
