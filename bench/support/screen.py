# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X screen for the desktop benchmarks: Xvfb of a fixed size, a hash of what it shows,
input by xdotool, and the memory of a process tree.

A run ends at the last change of the screen: the root window is read (XGetImage through libX11,
no helper process) every few milliseconds, and the time of the last new picture is taken once no
new one has come for the quiet time and the program's processes are idle.
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import time
import zlib

POLL_SECONDS = 0.004
QUIET_SECONDS = 2.0
CPU_SAMPLE_SECONDS = 0.1
IDLE_SHARE = 0.05  # of one core: the timers of an idle web engine, not a list still being filled
TICKS = os.sysconf("SC_CLK_TCK")


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def tree(pid):
    """The process and all its descendants, those started by any of its threads too."""
    pids, todo = [], [pid]
    while todo:
        p = todo.pop()
        pids.append(p)
        try:
            tasks = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{p}/task/{task}/children") as f:
                    todo.extend(int(c) for c in f.read().split())
            except OSError:
                pass
    return pids


def end(process):
    """Asks a program to end, and kills it when it has not within 15 s."""
    process.terminate()
    try:
        process.wait(15)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def _field(path, name):
    try:
        with open(path) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def memory(pid):
    """(PSS, VmHWM sum) of the process tree in MiB: PSS counts a shared page once in all, the
    VmHWM sum once per process and at each process's own peak."""
    pids = tree(pid)
    pss = sum(_field(f"/proc/{p}/smaps_rollup", "Pss") for p in pids)
    hwm = sum(_field(f"/proc/{p}/status", "VmHWM") for p in pids)
    return pss / 1024, hwm / 1024


def cpu_ticks(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
                total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


class Screen:
    """Xvfb on a display of its own, width x height x 24, until stop()."""

    def __init__(self, width, height):
        if not shutil.which("Xvfb") or not shutil.which("xdotool"):
            raise RuntimeError("needs Xvfb and xdotool")
        self.width, self.height = width, height
        number = 400 + os.getpid() % 300
        while os.path.exists(f"/tmp/.X11-unix/X{number}"):
            number += 1
        self.display = f":{number}"
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", f"{width}x{height}x24", "-nolisten",
                                      "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        deadline = time.monotonic() + 10
        self.connection = None
        while self.connection is None and time.monotonic() < deadline:
            time.sleep(0.05)
            self.connection = self.x11.XOpenDisplay(self.display.encode())
        if self.connection is None:
            self.xvfb.kill()
            raise RuntimeError(f"Xvfb did not start on {self.display}")
        self.root = self.x11.XDefaultRootWindow(self.connection)

    def digest(self):
        image = self.x11.XGetImage(self.connection, self.root, 0, 0, self.width, self.height, 0xFFFFFFFF, 2)
        if not image:
            return 0
        data = image.contents.data
        value = zlib.crc32(ctypes.string_at(data, image.contents.bytes_per_line * image.contents.height))
        self.x11.XFree(data)
        self.x11.XFree(ctypes.cast(image, ctypes.c_void_p))
        return value

    def settle(self, pid, since, limit=600.0):
        """Seconds from since to the last change of the screen, once it has stood for QUIET_SECONDS
        and the tree used at most IDLE_SHARE of one core over that time; None when that does not
        come within limit seconds or the program ends."""
        changed = time.monotonic()
        # A picture seen before in this step is no change: a blinking caret shows two by turns.
        seen = {self.digest()}
        samples = [(changed, cpu_ticks(pid))]  # (time, CPU ticks), one every CPU_SAMPLE_SECONDS
        while time.monotonic() - since < limit:
            time.sleep(POLL_SECONDS)
            now_digest, now = self.digest(), time.monotonic()
            if now_digest not in seen:
                seen.add(now_digest)
                changed = now
            if now - samples[-1][0] >= CPU_SAMPLE_SECONDS:
                samples.append((now, cpu_ticks(pid)))
                if not os.path.exists(f"/proc/{pid}"):
                    return None
            if now - changed < QUIET_SECONDS:
                continue
            window = [s for s in samples if s[0] >= now - QUIET_SECONDS]
            if len(window) >= 2 and window[-1][1] - window[0][1] <= IDLE_SHARE * TICKS * (window[-1][0] - window[0][0]):
                return changed - since
        return None

    def xdotool(self, *words):
        subprocess.run(["xdotool", *words], env=dict(os.environ, DISPLAY=self.display), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def stop(self):
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay(self.connection)
        self.xvfb.terminate()
        self.xvfb.wait(10)
