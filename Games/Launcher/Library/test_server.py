#!/usr/bin/env python3
"""The Launcher library's local web service for its tests.

Usage: test_server.py ROOT. Binds 127.0.0.1 on a free port and prints the port on its first
line. Serves /api/launcher/builds/<id>/<build> from ROOT/builds/<id>/<build> and
/api/launcher/files/<sha256> from ROOT/files/<sha256> (Range requests answer 206, a start at or
past the end 416). Files beside a served file steer its answers:
  <file>.status  "<code> [text]": answer that status with the text (default "error")
  <file>.damage  "<n>": the next n answers have one byte changed
  <file>.slow    present: the body trickles (a build list waits up to 10 s first)
  <file>.hostile "oversize": the file then bytes without end under a 1 TiB Content-Length;
                 "chunked": chunks without end; "drip": one byte a second
Requests must carry "User-Agent: Vorn-Launcher" (else 400); when ROOT/invite exists they must
carry "Authorization: Bearer <its text>", and when ROOT/session exists "X-Vorn-Session: <its
text>" (else 401). Every request is logged to ROOT/log.txt as
"<monotonic seconds> TAB <path> TAB <range or -> TAB <status>".

Other Launcher pages: /api/launcher/<name>[?query] answers ROOT/pages/<name> (the hub's
catalogue, for one) with the same header checks.

The account side:
  GET /api/account/<provider>/start?port=P&challenge=C (the page the browser is sent to)
      answers a fresh grant (64 hex digits) tied to the challenge.
  POST /api/account/session  takes exactly {"grant":"...","verifier":"..."}; the grant must be
      one it gave and the SHA-256 of the verifier its challenge (else 400). It answers
      ROOT/account/session (default "session", "name" and "via" lines), steered by
      ROOT/account/session.status ("<code>") and ROOT/account/session.slow (waits 1.5 s).
      Every body is appended to ROOT/account-bodies.txt, one a line.
  POST /api/account/<name>  answers ROOT/account/<name> with the code in <name>.status (200).
"""
import hashlib
import re
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = sys.argv[1]
LOCK = threading.Lock()
DAMAGE = {}  # served path -> answers still to damage
GRANTS = {}  # grant -> challenge
GRANT_BODY = re.compile(r'^\{"grant":"([0-9a-f]{64})","verifier":"([0-9a-f]{64})"\}$')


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

    def hostile(self, mode, path):
        self.record(200)
        try:
            with open(path, "rb") as f:
                body = f.read()
        except OSError:
            body = b""
        try:
            self.send_response(200)
            if mode == "oversize":
                self.send_header("Content-Length", str(1 << 40))
                self.end_headers()
                self.wfile.write(body)
                while True:
                    self.wfile.write(b"x" * 65536)
            elif mode == "chunked":
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                while True:
                    self.wfile.write(b"10000\r\n" + b"x" * 65536 + b"\r\n")
            else:
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                for i in range(len(body)):
                    self.wfile.write(body[i:i + 1])
                    self.wfile.flush()
                    time.sleep(1)
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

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

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        prefix = "/api/account/"
        name = self.path[len(prefix):] if self.path.startswith(prefix) else ""
        if not re.match(r"^[a-z0-9_-]+$", name):
            return self.answer(404, b"unknown route\n")
        folder = os.path.join(ROOT, "account")
        if name == "session":
            with LOCK:
                with open(os.path.join(ROOT, "account-bodies.txt"), "ab") as f:
                    f.write(body + b"\n")
            m = GRANT_BODY.match(body.decode("utf-8", "replace"))
            with LOCK:
                challenge = GRANTS.get(m.group(1)) if m else None
            if not m or challenge != hashlib.sha256(m.group(2).encode()).hexdigest():
                return self.answer(400, b"bad grant\n")
            if os.path.exists(os.path.join(folder, "session.slow")):
                time.sleep(1.5)
            status = read_text(os.path.join(folder, "session.status"))
            reply = read_text(os.path.join(folder, "session"))
            if reply is None:
                reply = "session\tS-" + m.group(1)[:16] + "\nname\tTest Player\nvia\tdiscord"
            return self.answer(int(status or 200), (reply + "\n").encode())
        path = os.path.join(folder, name)
        try:
            with open(path, "rb") as f:
                reply = f.read()
        except OSError:
            return self.answer(404, b"not here\n")
        self.answer(int(read_text(path + ".status") or 200), reply)

    def do_GET(self):
        if self.path.startswith("/api/account/"):
            m = re.match(r"^/api/account/[a-z]+/start\?port=(\d+)&challenge=([0-9a-f]{64})$", self.path)
            if not m:
                return self.answer(400, b"bad start\n")
            grant = hashlib.sha256(os.urandom(16)).hexdigest()
            with LOCK:
                GRANTS[grant] = m.group(2)
            return self.answer(200, grant.encode())
        prefix = "/api/launcher/"
        if not self.path.startswith(prefix):
            return self.answer(404, b"unknown route\n")
        rel = self.path[len(prefix):]
        page = rel.split("?")[0]
        if re.match(r"^[a-z0-9_-]+$", page) and page not in ("builds", "files"):
            if self.headers_refused():
                return
            try:
                with open(os.path.join(ROOT, "pages", page), "rb") as f:
                    return self.answer(200, f.read())
            except OSError:
                return self.answer(404, b"not here\n")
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
        hostile = read_text(path + ".hostile")
        if hostile:
            return self.hostile(hostile, path)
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
