# SPDX-License-Identifier: GPL-3.0-or-later
"""Shared pieces of the whole-program reliability tests.

A local feed server on 127.0.0.1, private data folders, the programs run with a time limit and
their peak memory taken from the kernel, the store checked through the project's own header
layer (store_check), small tmpfs mounts, and an X server with synthetic keys and screen reads
for the desktop program. A script is a table of cases; --case NAME runs one of them.
"""

import argparse
import ctypes
import html
import http.server
import os
import random
import shutil
import signal
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
from email.utils import formatdate

HOST = "127.0.0.1"


def parse_arguments(description, cases=()):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--cli", required=True, help="the quorlane-cli program")
    parser.add_argument("--desktop", help="the quorlane program")
    parser.add_argument("--checker", required=True, help="the store_check program")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--runs", type=int, default=0, help="how many runs (0: the test's own)")
    parser.add_argument("--minutes", type=float, default=0, help="how long (0: the test's own)")
    parser.add_argument("--keep", action="store_true", help="leave the temporary folders")
    if cases:
        parser.add_argument("--case", action="append", choices=list(cases),
                            help="run this case only (repeatable; without it every case but the known faults)")
    args = parser.parse_args()
    print(f"seed {args.seed}", flush=True)
    random.seed(args.seed)
    return args


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


# ---------------------------------------------------------------------------------------------
# Feeds


def rss_document(title, items):
    """items: (title, link, description, pubDate) tuples."""
    parts = ['<?xml version="1.0" encoding="utf-8"?>\n<rss version="2.0"><channel>',
             f"<title>{html.escape(title)}</title><link>http://{HOST}/</link>"]
    for item_title, link, description, published in items:
        parts.append(f"<item><title>{html.escape(item_title)}</title><link>{html.escape(link)}</link>"
                     f"<description>{html.escape(description)}</description>"
                     f"<pubDate>{published}</pubDate></item>")
    parts.append("</channel></rss>")
    return "".join(parts).encode("utf-8")


class FeedSet:
    """Channels whose items follow a generation the test advances: channel c at generation g
    serves the items of generations g-window+1 .. g, so an item a killed run did not store is
    still served by the next one."""

    def __init__(self, channels, items_per_generation=8, window=3, description_bytes=600):
        self.channels = channels
        self.items = items_per_generation
        self.window = window
        self.description = "新闻正文，" * (description_bytes // 15 + 1)
        self.generation = 0
        self.lock = threading.Lock()

    def advance(self):
        with self.lock:
            self.generation += 1

    def served_links(self, port, generation=None):
        g = self.generation if generation is None else generation
        links = set()
        for c in range(self.channels):
            for gen in range(max(0, g - self.window + 1), g + 1):
                for i in range(self.items):
                    links.add(self.link(port, c, gen, i))
        return links

    @staticmethod
    def link(port, channel, generation, index):
        return f"http://{HOST}:{port}/article/{channel}/{generation}/{index}.html"

    def document(self, port, channel):
        with self.lock:
            g = self.generation
        now = formatdate(time.time(), localtime=False, usegmt=True)
        items = []
        for gen in range(max(0, g - self.window + 1), g + 1):
            for i in range(self.items):
                items.append((f"频道{channel} 第{gen}批 新闻{i}", self.link(port, channel, gen, i),
                              f"{self.description}{channel}-{gen}-{i}", now))
        return rss_document(f"频道{channel}", items)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        server = self.server
        server.count(self.path)
        route = server.routes.get(self.path.split("?")[0])
        try:
            if route is not None:
                route(self)
            elif self.path.startswith("/feed/") and server.feeds is not None:
                channel = int(self.path[len("/feed/"):].split(".")[0])
                if server.feed_delay:
                    time.sleep(server.feed_delay)
                self.send_body(server.feeds.document(server.port, channel), "application/rss+xml")
            elif self.path.startswith("/article/"):
                self.send_body(b"<html><body><p>article</p></body></html>", "text/html")
            else:
                self.send_error(404)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def send_body(self, body, content_type, status=200, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)


class FeedServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, feeds=None, feed_delay=0.0):
        super().__init__((HOST, 0), Handler)
        self.port = self.server_address[1]
        self.feeds = feeds
        self.feed_delay = feed_delay
        self.routes = {}
        self.hits = {}
        self.stopping = threading.Event()
        self._hits_lock = threading.Lock()
        self._thread = threading.Thread(target=self.serve_forever, daemon=True)

    def handle_error(self, request, client_address):
        # A client that a test kills or that gives up on a slow answer resets its connection.
        pass

    def count(self, path):
        with self._hits_lock:
            self.hits[path] = self.hits.get(path, 0) + 1

    def url(self, path):
        return f"http://{HOST}:{self.port}{path}"

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.shutdown()
        self.server_close()


# ---------------------------------------------------------------------------------------------
# Programs


class Run:
    def __init__(self, returncode, stdout, stderr, peak_kb, seconds, killed):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.peak_kb = peak_kb
        self.seconds = seconds
        self.killed = killed

    def __repr__(self):
        return (f"rc={self.returncode} peak={self.peak_kb} kB {self.seconds:.1f} s killed={self.killed}\n"
                f"stdout: {self.stdout[-2000:]}\nstderr: {self.stderr[-2000:]}")


class Process:
    """A program started in its own process group; ends with wait(), which reports the peak
    resident memory of the program (the kernel's high-water mark of its own address space,
    read while it runs: the accounting at exit would also count the test's pages that the
    child held between fork and exec)."""

    def __init__(self, command, env, cwd=None):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.started = time.monotonic()
        self.popen = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=self.out,
                                      stderr=self.err, start_new_session=True)
        self.pid = self.popen.pid
        self.killed = False
        self.peak_kb = 0
        self.ended = None  # the Run, once reaped

    def kill(self):
        """SIGKILL to the program and everything it started (its own process group)."""
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.killed = True

    def poll(self):
        if self.ended:
            return self.ended
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid == 0:
            return None
        return self._ended(status)

    def wait(self, timeout):
        deadline = time.monotonic() + timeout
        while not self.ended:
            self.peak_kb = max(self.peak_kb, self.status_kb("VmHWM"))
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != 0:
                return self._ended(status)
            if time.monotonic() > deadline:
                self.kill()
                _, status = os.waitpid(self.pid, 0)
                run = self._ended(status)
                run.returncode = "timeout"
                return run
            time.sleep(0.02)
        return self.ended

    def rss_kb(self):
        return self.status_kb("VmRSS")

    def status_kb(self, field):
        try:
            with open(f"/proc/{self.pid}/status") as status:
                for line in status:
                    if line.startswith(field + ":"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    def _ended(self, status):
        self.popen.returncode = os.waitstatus_to_exitcode(status)
        # Children (the browser's helpers) may outlive a killed group leader for a moment.
        if self.killed:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.out.seek(0)
        self.err.seek(0)
        self.ended = Run(self.popen.returncode, self.out.read().decode("utf-8", "replace"),
                         self.err.read().decode("utf-8", "replace"), self.peak_kb,
                         time.monotonic() - self.started, self.killed)
        return self.ended


class Profile:
    """A data folder with its settings file, and a private home for everything else the
    programs write (runtime folder, browser caches), so no test touches the user's own."""

    def __init__(self, args, name="data"):
        self.args = args
        self.root = tempfile.mkdtemp(prefix="quorlane-reliability-")
        self.data = os.path.join(self.root, name)
        os.makedirs(self.data)
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ)
        self.env.update({"HOME": home, "XDG_RUNTIME_DIR": runtime, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                         "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CACHE_HOME": os.path.join(home, "cache"),
                         "LC_ALL": "C.UTF-8", "TZ": "UTC"})
        self.env.pop("QUORLANE_DATA_DIR", None)
        self.env.pop("http_proxy", None)
        self.env.pop("https_proxy", None)
        self.env["no_proxy"] = "*"

    @property
    def channels_file(self):
        return os.path.join(self.data, "vellora.ncx")

    @property
    def news_file(self):
        return os.path.join(self.data, "webhtml.ncx")

    @property
    def settings_file(self):
        return os.path.join(self.data, "Quorlane.ini")

    def cli(self, *arguments, timeout=120):
        return self.start_cli(*arguments).wait(timeout)

    def start_cli(self, *arguments):
        return Process([self.args.cli, "--data-dir", self.data, *arguments], self.env)

    def start_desktop(self, display):
        env = dict(self.env)
        env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb",
                    "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu --single-process"
                    if os.environ.get("QUORLANE_SINGLE_PROCESS") else "--disable-gpu"})
        return Process([self.args.desktop, "--data-dir", self.data], env)

    def write_settings(self, text):
        with open(self.settings_file, "w", encoding="utf-8") as settings:
            settings.write(text)

    def subscribe(self, urls, names=None):
        names = names or [f"频道{i}" for i in range(len(urls))]
        body = "".join(f'<outline text="{html.escape(n)}" type="rss" xmlUrl="{html.escape(u)}"/>'
                       for n, u in zip(names, urls))
        opml = os.path.join(self.root, "channels.opml")
        with open(opml, "w", encoding="utf-8") as f:
            f.write(f'<?xml version="1.0" encoding="utf-8"?><opml version="1.0"><body>{body}</body></opml>')
        run = self.cli("import-opml", opml)
        expect(run.returncode == 0, f"import-opml failed: {run}")

    # The store, seen through the header layer.

    def check_store(self):
        """(ok, findings) of the engine's integrity check of both files."""
        run = subprocess.run([self.args.checker, self.channels_file, self.news_file], capture_output=True,
                             text=True, timeout=120)
        return run.returncode == 0, run.stdout + run.stderr

    def rows(self, path, sql):
        """The rows of a query; the store's text is in code page 936."""
        run = subprocess.run([self.args.checker, "--rows", path, sql], capture_output=True, timeout=120)
        expect(run.returncode == 0, f"reading {path}: {run.stderr.decode('utf-8', 'replace')}")
        return [line.split("\t") for line in run.stdout.decode("gbk", "replace").splitlines()]

    def expect_tree_counts(self):
        """The tree that quorlane-cli shows counts each channel's items as the store holds them;
        the items per channel."""
        stored = {source: int(count) for source, count in
                  self.rows(self.news_file, "SELECT source, count(*) FROM news_cont GROUP BY source")}
        tree = self.cli("channels")
        expect(tree.returncode == 0, f"channels: {tree}")
        for line in tree.stdout.splitlines():
            fields = line.split("\t")
            if len(fields) >= 6 and fields[5]:
                expect(int(fields[2] or 0) == stored.get(fields[5], 0),
                       f"{fields[5]}: the tree counts {fields[2]}, the store holds {stored.get(fields[5], 0)}")
        return stored

    def news_links(self):
        return {row[0] for row in self.rows(self.news_file, "SELECT url FROM news_cont")}

    def close(self):
        if not self.args.keep:
            shutil.rmtree(self.root, ignore_errors=True)
        else:
            print(f"kept {self.root}")


def stored_count(run):
    """The figure of quorlane-cli refresh's last line."""
    for line in reversed(run.stdout.splitlines()):
        if line.endswith("new items stored"):
            return int(line.split(", ")[-1].split()[0])
    return None


def channel_line(run, name):
    """What quorlane-cli refresh said of one channel ("NAME: 16 new", "NAME: timed out ...")."""
    for line in run.stderr.splitlines():
        if line.startswith(name + ": "):
            return line[len(name) + 2:]
    return "(no result line)"


class Mount:
    """A small tmpfs as a data folder; needs the right to mount (root in a container)."""

    def __init__(self, path, size):
        self.path = path
        os.makedirs(path, exist_ok=True)
        run = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", path], capture_output=True,
                             text=True)
        expect(run.returncode == 0, f"cannot mount a tmpfs (needs root): {run.stderr}")

    def read_only(self, on):
        run = subprocess.run(["mount", "-o", "remount," + ("ro" if on else "rw"), self.path], capture_output=True,
                             text=True)
        expect(run.returncode == 0, f"cannot remount: {run.stderr}")

    def fill(self):
        """Writes a file until the tmpfs has no block left."""
        filler = os.open(os.path.join(self.path, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(filler, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        os.close(filler)

    def free(self):
        os.remove(os.path.join(self.path, "filler"))

    def close(self):
        subprocess.run(["umount", "-l", self.path], check=False)


# ---------------------------------------------------------------------------------------------
# The desktop program


class _XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage, up to the pixel layout."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Picture:
    """Pixels read from the screen (24-bit colour, 4 bytes a pixel)."""

    def __init__(self, stride, depth, data):
        self._stride, self._depth, self._data = stride, depth, data

    def pixel(self, x, y):
        at = y * self._stride + x * self._depth
        return self._data[at:at + 3]

    def region(self, x, y, width, height):
        """The pixels of a rectangle inside the picture, for comparing two places or two moments."""
        return tuple(self.pixel(x + i, y + j) for j in range(height) for i in range(width))


class XServer:
    """Xvfb on a free display, no TCP, with the XTEST extension for keys and clicks."""

    def __init__(self, width=1280, height=1024):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                         f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                                        pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        expect(number.strip().isdigit(), "Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self._x11 = ctypes.CDLL("libX11.so.6")
        self._xtst = ctypes.CDLL("libXtst.so.6")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XStringToKeysym.restype = ctypes.c_ulong
        self._x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self._x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self._x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x11.XFlush.argtypes = [ctypes.c_void_p]
        self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self._xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self._xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_ulong]
        self._x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self._x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self._connection = self._x11.XOpenDisplay(self.display.encode())
        expect(self._connection, f"cannot open display {self.display}")

    def key(self, name, *modifiers):
        codes = [self._x11.XKeysymToKeycode(self._connection, self._x11.XStringToKeysym(k.encode()))
                 for k in (*modifiers, name)]
        for code in codes:
            self._xtst.XTestFakeKeyEvent(self._connection, code, 1, 0)
        for code in reversed(codes):
            self._xtst.XTestFakeKeyEvent(self._connection, code, 0, 0)
        self._x11.XFlush(self._connection)

    def click(self, x, y, *modifiers):
        codes = [self._x11.XKeysymToKeycode(self._connection, self._x11.XStringToKeysym(k.encode()))
                 for k in modifiers]
        for code in codes:
            self._xtst.XTestFakeKeyEvent(self._connection, code, 1, 0)
        self._xtst.XTestFakeMotionEvent(self._connection, 0, x, y, 0)
        self._xtst.XTestFakeButtonEvent(self._connection, 1, 1, 0)
        self._xtst.XTestFakeButtonEvent(self._connection, 1, 0, 0)
        for code in reversed(codes):
            self._xtst.XTestFakeKeyEvent(self._connection, code, 0, 0)
        self._x11.XFlush(self._connection)

    def capture(self, x, y, width, height):
        """The screen's pixels in that rectangle."""
        image = self._x11.XGetImage(self._connection, self._x11.XDefaultRootWindow(self._connection), x, y, width,
                                    height, 0xFFFFFFFF, 2)  # ZPixmap
        expect(bool(image), "cannot read the screen")
        try:
            fields = image.contents
            data = ctypes.string_at(fields.data, fields.bytes_per_line * fields.height)
            return Picture(fields.bytes_per_line, fields.bits_per_pixel // 8, data)
        finally:
            self._x11.XDestroyImage(image)

    def tool(self, command, timeout=30):
        """A program of the X tools (Debian's xdotool, xclip) on this display."""
        try:
            return subprocess.run(command, env={**os.environ, "DISPLAY": self.display}, capture_output=True,
                                  timeout=timeout)
        except FileNotFoundError:
            expect(False, f"{command[0]} is not installed (Debian package {command[0]})")

    def xdotool(self, *arguments, timeout=30):
        """xdotool's answer as text (typing text, finding windows by name)."""
        run = self.tool(["xdotool", *arguments], timeout)
        return subprocess.CompletedProcess(run.args, run.returncode, run.stdout.decode(errors="replace"),
                                           run.stderr.decode(errors="replace"))

    def type_text(self, text):
        run = self.xdotool("type", "--delay", "5", text, timeout=120)
        expect(run.returncode == 0, f"xdotool type: {run.stderr}")

    def wait_for_window(self, name, seconds=30):
        """Whether a mapped window whose title holds name came within that time (and can take keys)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.shown(name):
                time.sleep(0.3)  # the program gives a new window the keyboard after mapping it
                return True
            time.sleep(0.1)
        return False

    def shown(self, name):
        return bool(self.xdotool("search", "--onlyvisible", "--name", name).stdout.split())

    def answer(self, name, key="Return", tries=3):
        """Presses key in the shown window of that title until it has gone; whether it went."""
        for _ in range(tries):
            if not self.shown(name):
                return True
            self.key(key)
            deadline = time.monotonic() + 3
            while self.shown(name) and time.monotonic() < deadline:
                time.sleep(0.05)
        return not self.shown(name)

    def primary_selection(self):
        """The text selected last (a line edit's selection, once it is made)."""
        run = self.tool(["xclip", "-o", "-selection", "primary"], 10)
        return run.stdout.decode("utf-8", "replace") if run.returncode == 0 else ""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)


# Settings for the desktop program: a fixed window place, so clicks land where the test means.
def desktop_settings(extra=""):
    return ("[Position]\nLeft=0\nTop=0\nWidth=1200\nHeight=900\n"
            "[Settings]\nThreadNumber=4\n" + extra)


class Desktop:
    """The desktop program on an X server, waited for until its main window is mapped."""

    def __init__(self, profile, xserver, seconds=60):
        self.process = profile.start_desktop(xserver.display)
        if not xserver.wait_for_window(" - Quorlane", seconds):
            self.process.kill()
            expect(False, f"the desktop program showed no window within {seconds} s: {self.process.wait(10)}")

    def expect_running(self, when):
        if self.process.poll() is not None:
            expect(False, f"the desktop program ended {when}: {self.process.wait(1)}")

    def rss_kb(self):
        return self.process.rss_kb()

    def kill(self):
        self.process.kill()
        return self.process.wait(30)


class NewsListOnScreen:
    """The news list of a desktop program placed by desktop_settings (default pane sizes): its
    rows found by their read-state icons in the first column, read from the screen."""

    ICONS = (157, 113, 18, 125)  # x, y, width, height of the icon column's visible rows
    ADDRESS_BOX = (700, 265)
    CAPTION = (600, 75)

    def __init__(self, xserver):
        self.x = xserver

    def rows(self):
        """The centre y of each row that shows an icon, top first."""
        _, top, width, height = self.ICONS
        picture = self.x.capture(*self.ICONS)
        background = picture.pixel(width - 1, height - 1)
        marked = [any(picture.pixel(i, j) != background for i in range(width)) for j in range(height)]
        centres, start = [], None
        for j, ink in enumerate(marked + [False]):
            if ink and start is None:
                start = j
            elif not ink and start is not None:
                if j - start >= 6:  # an icon, not a stray line
                    centres.append(top + (start + j) // 2)
                start = None
        return centres

    def wait_for_rows(self, count, seconds=60):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            rows = self.rows()
            if len(rows) >= count:
                return rows
            time.sleep(0.2)
        expect(False, f"the news list did not show {count} rows within {seconds} s")

    def icon(self, row_y):
        """The pixels of one row's icon cell, to compare with another row's or another moment's (all
        alike where the row shows nothing)."""
        left, _, width, _ = self.ICONS
        return self.x.capture(left, row_y - 6, width, 13).region(0, 0, width, 13)

    def click_row(self, row_y, *modifiers):
        self.x.click(self.ICONS[0] + 200, row_y, *modifiers)

    def take_keyboard(self):
        """A click on the caption bar. The first display makes the browser, for which the window
        is made anew; without a window manager the new window has no keyboard until clicked."""
        time.sleep(1)
        self.x.click(*self.CAPTION)
        time.sleep(0.3)

    def address(self):
        """The text of the display's address box (selected, then read from the X selection)."""
        self.x.click(*self.ADDRESS_BOX)
        time.sleep(0.2)
        self.x.key("End")
        self.x.key("Home", "Shift_L")
        time.sleep(0.3)
        return self.x.primary_selection().strip()


def report(rows):
    """Prints the figures a test gathered, one line each, for docs/reliability.md."""
    for row in rows:
        print("REPORT " + row, flush=True)


def main(body):
    try:
        body()
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        sys.exit(1)
    print("PASSED", flush=True)


def run_cases(args, cases, faults=()):
    """cases: name -> function returning its report rows. Runs the cases of --case, else every
    case but the faults (each the whole-program case of a known fault, run on its own until it
    is mended); a failing case does not stop the others."""
    chosen = args.case or [name for name in cases if name not in faults]
    failed = []
    for name in chosen:
        print(f"case {name}", flush=True)
        started = time.monotonic()
        try:
            report(cases[name]() or [])
            print(f"case {name}: passed in {time.monotonic() - started:.0f} s", flush=True)
        except Failure as failure:
            print(f"case {name}: FAILED after {time.monotonic() - started:.0f} s: {failure}", flush=True)
            failed.append(name)
    if failed:
        print(f"FAILED: {', '.join(failed)}", flush=True)
        sys.exit(1)
    print("PASSED", flush=True)


def run_script(description, test_class, cases, faults=()):
    """The command line of a script whose cases are the methods of test_class of those names."""
    args = parse_arguments(description, cases)
    test = test_class(args)
    run_cases(args, {name: getattr(test, name) for name in cases}, faults)
