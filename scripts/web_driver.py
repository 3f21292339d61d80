#!/usr/bin/env python3
"""Drives the browser build in headless Chromium through the DevTools protocol (standard
library only): serves the built page from 127.0.0.1, opens it with a query string, waits for
the game to end, and reads back the page's log, canvas screenshots and the user files kept in
IndexedDB. Used by scripts/test-web.sh and scripts/bench-web.sh."""
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import urllib.request
import zlib

USER_FOLDER = "/home/web_user/.local/share/quellvarinostrade"


class WebSocket:
    """The client side of RFC 6455, enough for the DevTools protocol (text frames)."""

    def __init__(self, url):
        assert url.startswith("ws://")
        host_port, path = url[5:].split("/", 1)
        host, port = host_port.split(":")
        self.sock = socket.create_connection((host, int(port)), timeout=600)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        response = b""
        while b"\r\n\r\n" not in response:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise RuntimeError("DevTools closed the connection during the handshake")
            response += chunk
        head, self.buffer = response.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise RuntimeError("DevTools refused the websocket: " + head.decode(errors="replace"))

    def send(self, text):
        payload = text.encode()
        header = bytes([0x81])
        n = len(payload)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise RuntimeError("DevTools closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            mask = self._read(4) if b1 & 0x80 else None
            data = self._read(n)
            if mask:
                data = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
            opcode = b0 & 0x0F
            if opcode == 8:
                raise RuntimeError("DevTools closed the websocket")
            if opcode == 9:  # ping
                continue
            message += data
            if b0 & 0x80:
                return message.decode()


class Page:
    """One Chromium page and the calls the checks make on it."""

    def __init__(self, ws):
        self.ws = ws
        self.next_id = 0
        self.console = []  # the page's console messages and uncaught exceptions, as text

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            reply = json.loads(self.ws.receive())
            if reply.get("method") == "Runtime.consoleAPICalled":
                args = reply["params"].get("args", [])
                self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
            elif reply.get("method") == "Runtime.exceptionThrown":
                details = reply["params"]["exceptionDetails"]
                self.console.append("exception: " + details.get("exception", {}).get("description", details["text"]))
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def state(self):
        return self.evaluate("document.body ? document.body.dataset.state || '' : ''")

    def log_lines(self):
        return self.evaluate("window.Module && Module.logLines ? Module.logLines.slice() : []") or []

    def canvas_png(self):
        box = self.evaluate("(function(){var r=document.getElementById('canvas').getBoundingClientRect();"
                            "return [r.x,r.y,r.width,r.height];})()")
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": box[0], "y": box[1], "width": box[2], "height": box[3], "scale": 1})
        return base64.b64decode(shot["data"])

    def read_user_file(self, name):
        """The bytes of a file in the user folder (None when it is not there)."""
        value = self.evaluate(
            "(function(){try{var b=FS.readFile(%s);var s='';for(var i=0;i<b.length;i++)"
            "s+=String.fromCharCode(b[i]);return btoa(s);}catch(e){return null;}})()"
            % json.dumps(USER_FOLDER + "/" + name))
        return None if value is None else base64.b64decode(value)

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def wait(self, predicate, what, limit_s):
        """Polls until predicate() is true; a stuck page fails after limit_s (a safety net,
        not a measurement)."""
        end = time.monotonic() + limit_s
        while time.monotonic() < end:
            value = predicate()
            if value:
                return value
            time.sleep(0.25)
        raise RuntimeError(f"gave up waiting for {what} after {limit_s} s")


def png_pixels(png):
    """Width, height and rows of RGB(A) bytes of an 8-bit non-interlaced PNG."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(png):
        n, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"PNG depth {depth} colour {colour} not read here"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = row[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, channels, rows


def picture_variety(png):
    """How much a picture varies: the number of distinct colours (on a 4-bit-per-channel
    grid) and the standard deviation of the brightness, over every 4th pixel."""
    width, height, channels, rows = png_pixels(png)
    colours, values = set(), []
    for y in range(0, height, 4):
        row = rows[y]
        for x in range(0, width, 4):
            r, g, b = row[x * channels:x * channels + 3]
            colours.add((r >> 4, g >> 4, b >> 4))
            values.append((r + g + b) / 3)
    mean = sum(values) / len(values)
    deviation = (sum((v - mean) ** 2 for v in values) / len(values)) ** 0.5
    return len(colours), deviation


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass


class Browser:
    """A web server for `folder` and one headless Chromium, both on 127.0.0.1, ended on close."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}/quellvarinostrade.html"
        self.profile = tempfile.mkdtemp(prefix="vq-chromium-")
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        flags = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 "--autoplay-policy=no-user-gesture-required", "--window-size=1000,800",
                 "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                 "--disable-backgrounding-occluded-windows",
                 f"--user-data-dir={self.profile}", f"--remote-debugging-port={port}", "about:blank"]
        self.process = subprocess.Popen([os.environ.get("VQ_CHROMIUM", "chromium")] + flags,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 60
        targets = None
        while time.monotonic() < end:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5) as r:
                    targets = [t for t in json.load(r) if t.get("type") == "page"]
                if targets:
                    break
            except OSError:
                pass
            time.sleep(0.2)
        if not targets:
            self.close()
            raise RuntimeError("headless Chromium did not open its DevTools port")
        self.page = Page(WebSocket(targets[0]["webSocketDebuggerUrl"]))
        self.page.call("Page.enable")
        self.page.call("Runtime.enable")

    def open(self, query):
        self.page.navigate(self.base + ("?" + query if query else ""))

    def process_ids(self):
        """Chromium's processes (the browser and all its children)."""
        ids, todo = [], [self.process.pid]
        while todo:
            pid = todo.pop()
            ids.append(pid)
            try:
                with open(f"/proc/{pid}/task/{pid}/children") as f:
                    todo += [int(c) for c in f.read().split()]
            except OSError:
                pass
        return ids

    def cpu_seconds(self):
        """CPU time (user + system, all threads) of every Chromium process so far."""
        total = 0
        tick = os.sysconf("SC_CLK_TCK")
        for pid in self.process_ids():
            try:
                with open(f"/proc/{pid}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                total += sum(int(v) for v in fields[11:15]) / tick
            except OSError:
                pass
        return total

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.server.shutdown()
        shutil.rmtree(self.profile, ignore_errors=True)
