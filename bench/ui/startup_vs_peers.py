#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up time and memory of the desktop reader beside RSS Guard and QuiteRSS, under Xvfb.

Quorlane is measured on a store of 100,000 items (100 local channels of 1,000 items, fetched by
quorlane-cli from a server on 127.0.0.1), the peers on empty profiles. For each program: the
time from launch until its main window is mapped and the process has settled (no CPU used for
half a second, which for Quorlane means its list is filled), and the peak resident memory of
the program with its helper processes (the sum of their peak resident sizes, which counts the
pages they share once per process; beside it the peak of their proportional set sizes, which
counts a shared page once in all). The time at which the main window first stood in the
window tree is shown beside the start time. Then Quorlane alone starts on a fresh store of 100
channels of 50 items in automatic mode, so that it refreshes all of them at once, and the time
until that refresh has ended and its peak memory are reported. The start-ups run --runs times
in rounds, each round in another order, and each figure is the median of its runs.

usage: startup_vs_peers.py QUORLANE QUORLANE_CLI [--channels N] [--items N] [--runs N]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from email.utils import formatdate

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from feed_server import FeedServer  # noqa: E402

SETTLE_SECONDS = 0.5
REFRESH_ITEMS = 50  # per channel in the refresh run
LIMIT_SECONDS = 600


def feed(channel, items, now, port):
    parts = [f'<?xml version="1.0" encoding="utf-8"?><rss version="2.0"><channel><title>频道 {channel}</title>']
    for i in range(items):
        parts.append(
            f"<item><title>频道 {channel} 第 {i} 条：城市建设取得新进展</title>"
            f"<link>http://127.0.0.1:{port}/news/{channel}/{i}.htm</link>"
            f"<pubDate>{formatdate(now - 600 - i * 30, usegmt=True)}</pubDate>"
            f"<description>本市举行新闻发布会，介绍城市建设与交通发展情况。</description></item>")
    parts.append("</channel></rss>")
    return "".join(parts).encode("utf-8")


def tree(pid):
    """The process and all its descendants."""
    pids, todo = [], [pid]
    while todo:
        p = todo.pop()
        pids.append(p)
        try:
            with open(f"/proc/{p}/task/{p}/children") as f:
                todo.extend(int(c) for c in f.read().split())
        except OSError:
            pass
    return pids


def status(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def pss(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
                total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def mapped(display, title):
    out = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"], capture_output=True, text=True).stdout
    return any(title in line and "x" in line for line in out.splitlines())


def measure(command, display, title, env, until=None):
    """Seconds to a mapped, settled main window and peak memory (MiB) of the process tree, then
    seconds until the window first stood in the window tree and the peak proportional set size (MiB)."""
    start = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = None
    last_cpu, quiet_since, peak, peak_pss = -1, None, 0, 0
    try:
        while time.monotonic() - start < LIMIT_SECONDS and proc.poll() is None:
            time.sleep(0.05)
            pids = tree(proc.pid)
            peak = max(peak, sum(status(p, "VmHWM") for p in pids))
            peak_pss = max(peak_pss, sum(pss(p) for p in pids))
            if shown is None and mapped(display, title):
                shown = time.monotonic()
            if shown is None:
                continue
            used = cpu(pids)
            now = time.monotonic()
            if used != last_cpu:
                last_cpu, quiet_since = used, now
            elif now - quiet_since >= SETTLE_SECONDS and (until is None or until()):
                return quiet_since - start, peak / 1024, shown - start, peak_pss / 1024
        return float("nan"), peak / 1024, float("nan") if shown is None else shown - start, peak_pss / 1024
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("quorlane")
    parser.add_argument("cli")
    parser.add_argument("--channels", type=int, default=100)
    parser.add_argument("--items", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    if not shutil.which("Xvfb") or not shutil.which("xwininfo"):
        print("needs Xvfb and xwininfo")
        return 0

    work = tempfile.mkdtemp(prefix="quorlane-ui-bench-")
    display = f":{400 + os.getpid() % 300}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    feeds = {}
    server = FeedServer(feeds)
    port = server.port
    now = time.time()
    for c in range(args.channels):
        feeds[f"/c{c}.xml"] = feed(c, args.items, now, port)
        feeds[f"/r{c}.xml"] = feed(c, REFRESH_ITEMS, now, port)
    try:
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime, HOME=os.path.join(work, "home"),
                   QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu")
        if os.geteuid() == 0:  # Qt WebEngine (ours and RSS Guard's) starts as root only without its sandbox
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        os.makedirs(env["HOME"])

        def cli(data, *words):
            subprocess.run([args.cli, *words, "--data-dir", data], check=True, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        full, fresh = os.path.join(work, "full"), os.path.join(work, "fresh")
        for data, path in ((full, "c"), (fresh, "r")):
            for c in range(args.channels):
                cli(data, "subscribe", f"http://127.0.0.1:{port}/{path}{c}.xml", "--name", f"频道 {c}")
        began = time.monotonic()
        cli(full, "refresh")
        print(f"store filled: {args.channels * args.items} items in {time.monotonic() - began:.1f} s")

        def report(row):
            print(f"{row[0]:40} start {row[1]:8.2f} s (window {row[3]:5.2f} s)   peak {row[2]:8.1f} MiB"
                  f" (PSS {row[4]:6.1f} MiB)", flush=True)

        programs = [(f"Quorlane, {args.channels * args.items:,} items", [args.quorlane, "--data-dir", full],
                     "Quorlane")]
        for name, command, title in (("RSS Guard, empty", ["rssguard"], "RSS Guard"),
                                     ("QuiteRSS, empty", ["quiterss"], "QuiteRSS")):
            if shutil.which(command[0]):
                programs.append((name, command, title))
        runs = {name: [] for name, _, _ in programs}
        for round_ in range(args.runs):
            shift = round_ % len(programs)
            for name, command, title in programs[shift:] + programs[:shift]:
                runs[name].append(measure(command, display, title, env))
                settled, peak = runs[name][-1][:2]
                print(f"  round {round_ + 1}, {name}: settled after {settled:.2f} s, {peak:.1f} MiB at most", flush=True)
        for name, _, _ in programs:
            report((name,) + tuple(statistics.median(run[i] for run in runs[name]) for i in range(4)))
        cli(fresh, "settings", "Automatic", "1")  # the first cycle starts with the program
        server.hits = 0
        report((f"Quorlane, refresh of {args.channels} channels",) +
                    measure([args.quorlane, "--data-dir", fresh], display, "Quorlane", env,
                            until=lambda: server.hits >= args.channels))
    finally:
        server.stop()
        xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
