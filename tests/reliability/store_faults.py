#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Store faults of whole programs: a full disk (a small tmpfs data folder), a read-only data
folder (the tmpfs mounted again read-only), each database file replaced by garbage, by a
standard SQLite file, by an empty file and by a folder, damaged pages in the news file, and
another program holding a reserved or an exclusive lock. Each front end must start, say what
is wrong, end non-zero where a command could not do its work, count nothing that is not on
disk, and leave the other file as it was."""

import hashlib
import os
import shutil
import sqlite3
import subprocess
import time

from harness import (FeedServer, FeedSet, Mount, Profile, XServer, channel_line, expect, parse_arguments, run_cases,
                     stored_count)

CHANNELS = 5
FILES = ("vellora.ncx", "webhtml.ncx")
CASES = ("replaced_files", "damaged_pages", "full_disk", "read_only", "locks", "full_disk_channel_lines")
FAULTS = ("full_disk_channel_lines",)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def other(name):
    return FILES[1 - FILES.index(name)]


class StoreFaults:
    def __init__(self, args):
        self.args = args
        self.feeds = FeedSet(CHANNELS)
        self.server = FeedServer(self.feeds)
        self.rows = []
        self.xserver = None

    def row(self, text):
        self.rows.append(text)
        print(text, flush=True)

    # A populated store to copy into every case.

    def seed(self):
        self.base = Profile(self.args)
        self.base.subscribe([self.server.url(f"/feed/{c}.xml") for c in range(CHANNELS)])
        self.feeds.advance()
        run = self.base.cli("refresh")
        expect(run.returncode == 0, f"seeding refresh: {run}")
        self.base_links = self.base.news_links()
        self.some_link = sorted(self.base_links)[0]

    def copy_into(self, profile, folder=None):
        for name in FILES:
            shutil.copy(os.path.join(self.base.data, name), os.path.join(folder or profile.data, name))

    def desktop(self, profile, expect_message=None, wait=8.0):
        """Starts the desktop program. With expect_message it must say that on standard error
        and end with 1 once its message box is answered; else it must still be running after
        wait seconds, when it is ended."""
        if not self.args.desktop:
            return "desktop not run"
        if self.xserver is None:
            self.xserver = XServer()
        process = profile.start_desktop(self.xserver.display)
        if expect_message:
            deadline = time.monotonic() + 30
            said = False
            while time.monotonic() < deadline and process.poll() is None:
                process.err.seek(0)
                said = expect_message in process.err.read().decode("utf-8", "replace")
                if said:
                    break
                time.sleep(0.1)
            time.sleep(1.0)  # the box maps after the line is written
            for _ in range(20):
                if process.poll() is not None:
                    break
                self.xserver.key("Return")
                time.sleep(0.5)
            run = process.wait(10)
            expect(said, f"the desktop program did not say '{expect_message}': {run}")
            expect(run.returncode == 1, f"the desktop program ended with {run.returncode}, not 1: {run}")
            return "desktop: told it and ended with 1"
        time.sleep(wait)
        alive = process.poll() is None
        rss = process.rss_kb()
        process.kill()
        run = process.wait(10)
        expect(alive, f"the desktop program ended by itself: {run}")
        return f"desktop: ran, {rss} kB"

    # The cases.

    def replaced_files(self):
        def garbage(path):
            with open(path, "wb") as f:
                f.write(os.urandom(64 * 1024))

        def standard(path):
            connection = sqlite3.connect(path)
            connection.execute("create table news_cont(title, url)")
            connection.commit()
            connection.close()

        def empty(path):
            open(path, "wb").close()

        def folder(path):
            os.mkdir(path)

        for name in FILES:
            for kind, make in (("garbage", garbage), ("a standard SQLite file", standard), ("empty", empty),
                               ("a folder", folder)):
                profile = Profile(self.args)
                self.copy_into(profile)
                target = os.path.join(profile.data, name)
                os.remove(target)
                make(target)
                kept = os.path.join(profile.data, other(name))
                said = f"{name} is a folder" if kind == "a folder" else f"{name} cannot be opened"
                before = digest(kept)
                outcomes = []
                for command in (["channels"], ["list"], ["show", self.some_link], ["refresh"], ["clear"]):
                    run = profile.cli(*command, timeout=60)
                    expect(isinstance(run.returncode, int) and run.returncode >= 0, f"{command} crashed: {run}")
                    if kind == "empty":
                        # An empty file is a new store: the commands work on it.
                        outcomes.append(f"{command[0]} {run.returncode}")
                        continue
                    expect(run.returncode == 1, f"{name} {kind}: {command} ended {run.returncode}: {run}")
                    expect(said in run.stderr, f"{name} {kind}: {command} said {run.stderr!r}")
                    expect(digest(kept) == before, f"{name} {kind}: {command} changed {other(name)}")
                    outcomes.append(f"{command[0]} 1")
                ok, findings = subprocess_check(profile, kept)
                expect(ok, f"{other(name)} damaged: {findings}")
                if kind == "empty":
                    desktop = self.desktop(profile)
                else:
                    desktop = self.desktop(profile, expect_message=said)
                message = (run.stderr.strip().splitlines() or [""])[-1][:160]
                self.row(f"store-faults: {name} replaced by {kind}: quorlane-cli {', '.join(outcomes)}; "
                         f"{desktop}; {other(name)} untouched; says: {message}")
                profile.close()

    def damaged_pages(self):
        profile = Profile(self.args)
        self.copy_into(profile)
        news = profile.news_file
        before = digest(profile.channels_file)
        size = os.path.getsize(news)
        pages = size // 1024
        # One page in four from the third on: wherever the tables and indexes lie in the file, the
        # refresh's lookups and inserts meet some of them.
        with open(news, "r+b") as f:
            for page in range(2, pages, 4):
                f.seek(page * 1024)
                f.write(os.urandom(1024))
        ok, findings = profile.check_store()
        expect(not ok, "the damage was not found by the integrity check")
        outcomes = []
        for command in (["list"], ["show", self.some_link], ["refresh"], ["list"]):
            self.feeds.advance()
            count_before = len(safe_links(profile))
            run = profile.cli(*command, timeout=120)
            expect(isinstance(run.returncode, int) and run.returncode >= 0, f"{command} crashed: {run}")
            if command[0] == "refresh":
                counted = stored_count(run)
                grown = len(safe_links(profile)) - count_before
                expect(counted is None or counted <= max(grown, 0) or run.returncode == 1,
                       f"refresh counted {counted} items, the store grew by {grown}")
                expect(run.returncode == 1, f"refresh into a damaged store ended {run.returncode}")
            outcomes.append(f"{command[0]} {run.returncode}")
        expect(digest(profile.channels_file) == before or subprocess_check(profile, profile.channels_file)[0],
               "the channel file was damaged")
        desktop = self.desktop(profile)
        self.row(f"store-faults: one page in four of webhtml.ncx overwritten with noise: quorlane-cli {', '.join(outcomes)}; "
                 f"{desktop}; vellora.ncx intact; says: {last_line(run)}")
        profile.close()

    def on_tmpfs(self, size):
        """A profile whose data folder, with the seeded store, is on a tmpfs of that size."""
        profile = Profile(self.args)
        mount = Mount(os.path.join(profile.root, "tmpfs"), size)
        folder = os.path.join(mount.path, "data")
        os.makedirs(folder)
        self.copy_into(profile, folder)
        profile.data = folder
        return profile, mount

    def full_disk(self):
        profile, mount = self.on_tmpfs("2m")
        try:
            mount.fill()
            before = profile.news_links()
            outcomes = []
            for _ in range(2):
                self.feeds.advance()
                run = profile.cli("refresh", timeout=120)
                after = profile.news_links()
                expect(run.returncode == 1, f"a refresh on a full disk ended {run.returncode}: {run}")
                expect("the disk is full" in run.stderr, f"a refresh on a full disk said {run.stderr[-400:]!r}")
                expect(stored_count(run) == len(after) - len(before),
                       f"counted {stored_count(run)}, stored {len(after) - len(before)}")
                expect(before <= after, "a full disk lost stored items")
                ok, findings = profile.check_store()
                expect(ok, f"damaged by a full disk: {findings}")
                outcomes.append(f"refresh 1 ({stored_count(run)} counted, {len(after) - len(before)} stored)")
                before = after
                said = last_line(run)
            run = profile.cli("list")
            expect(run.returncode == 0 and len(run.stdout.splitlines()) == len(before), f"list on a full disk: {run}")
            outcomes.append("list 0")
            desktop = self.desktop(profile)
            mount.free()
            run = profile.cli("refresh", timeout=120)
            after = profile.news_links()
            expect(run.returncode == 0, f"the refresh after the disk was freed: {run}")
            expect(self.feeds.served_links(self.server.port) <= after, "the freed refresh missed items")
            expect(stored_count(run) == len(after) - len(before), "the freed refresh miscounted")
            self.row(f"store-faults: full disk (2 MB tmpfs, filled): quorlane-cli {', '.join(outcomes)}; {desktop}; "
                     f"once freed the next refresh stored all {stored_count(run)}; says: {said}")
        finally:
            mount.close()
            profile.close()

    def full_disk_channel_lines(self):
        """On a full disk no channel's items are stored: no channel's line may claim its new
        items, and every channel counts as failed."""
        profile, mount = self.on_tmpfs("2m")
        try:
            mount.fill()
            before = profile.news_links()
            self.feeds.advance()
            run = profile.cli("refresh", timeout=120)
            after = profile.news_links()
            lines = {}
            for c in range(CHANNELS):
                name = f"频道{c}"
                served = {self.feeds.link(self.server.port, c, self.feeds.generation, i)
                          for i in range(self.feeds.items)}
                if not served <= after:
                    lines[name] = channel_line(run, name)
            summary = (run.stdout.strip().splitlines() or [""])[-1]
        finally:
            mount.close()
            profile.close()
        expect(after == before, "items were stored on a full disk")
        claimed = {name: line for name, line in lines.items() if line.endswith(" new")}
        expect(not claimed, f"channels whose items were not stored claim success: {claimed}; {summary}")
        expect(summary.startswith(f"0 channels ok, {CHANNELS} failed"), f"the summary says {summary!r}")
        self.row(f"store-faults: full disk, each channel's line: {'; '.join(f'{n}: {l}' for n, l in lines.items())}; "
                 f"{summary}")

    def read_only(self):
        profile, mount = self.on_tmpfs("8m")
        try:
            mount.read_only(True)
            outcomes = []
            run = profile.cli("list")
            expect(run.returncode == 0 and len(run.stdout.splitlines()) == len(self.base_links), f"read-only list: {run}")
            outcomes.append("list 0")
            self.feeds.advance()
            run = profile.cli("refresh", timeout=120)
            expect(run.returncode == 1, f"a refresh into a read-only folder ended {run.returncode}: {run}")
            expect(stored_count(run) in (0, None), f"a read-only refresh counted {stored_count(run)}")
            expect("cannot be written" in run.stderr or "read-only" in run.stderr or "readonly" in run.stderr,
                   f"a read-only refresh said {run.stderr[-400:]!r}")
            outcomes.append(f"refresh 1 ({stored_count(run)} counted)")
            said = last_line(run)
            for command in (["clear"], ["show", self.some_link]):
                run = profile.cli(*command)
                expect(run.returncode == 1, f"{command} in a read-only folder ended {run.returncode}: {run}")
                outcomes.append(f"{command[0]} 1")
            desktop = self.desktop(profile)
            ok, findings = profile.check_store()
            expect(ok, findings)
            expect(profile.news_links() == self.base_links, "items changed in a read-only folder")
            self.row(f"store-faults: read-only data folder (tmpfs remounted ro): quorlane-cli {', '.join(outcomes)}; "
                     f"{desktop}; says: {said}")
        finally:
            mount.close()
            profile.close()

    def locks(self):
        for name in FILES:
            for kind in ("reserved", "exclusive"):
                profile = Profile(self.args)
                self.copy_into(profile)
                holder = subprocess.Popen([self.args.checker, "--hold", kind, os.path.join(profile.data, name), "12"],
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                expect(holder.stdout.readline().strip() == "held", f"cannot hold a {kind} lock")
                outcomes = []
                self.feeds.advance()
                for command in (["list"], ["refresh"]):
                    started = time.monotonic()
                    run = profile.cli(*command, timeout=120)
                    expect(isinstance(run.returncode, int) and run.returncode >= 0, f"{command} crashed: {run}")
                    if run.returncode != 0:
                        expect("locked by another program" in run.stderr,
                               f"{name} {kind}: {command} ended {run.returncode} and said {run.stderr[-300:]!r}")
                    outcomes.append(f"{command[0]} {run.returncode} after {time.monotonic() - started:.0f} s")
                    if command[0] == "refresh":
                        refresh = run
                holder.wait(30)
                after = profile.news_links()
                expect(self.base_links <= after, "a lock lost items")
                # A refresh that could not read its channels ends before its count line.
                counted = stored_count(refresh) or 0
                expect(counted == len(after) - len(self.base_links),
                       f"{name} {kind}: counted {counted}, stored {len(after) - len(self.base_links)}")
                ok, findings = profile.check_store()
                expect(ok, findings)
                self.row(f"store-faults: {kind} lock on {name} held 12 s by another program: quorlane-cli "
                         f"{', '.join(outcomes)}, {counted} counted = stored; says: {last_line(refresh)}")
                profile.close()
        # The desktop program, started while another program holds the channel file.
        profile = Profile(self.args)
        self.copy_into(profile)
        holder = subprocess.Popen([self.args.checker, "--hold", "exclusive", profile.channels_file, "15"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        expect(holder.stdout.readline().strip() == "held", "cannot hold an exclusive lock")
        desktop = self.desktop(profile, expect_message="locked by another program")
        holder.wait(30)
        self.row(f"store-faults: exclusive lock on vellora.ncx while the desktop program starts: {desktop}")
        profile.close()

    def case(self, method):
        """A case of run_cases: its rows are those it added."""
        def run():
            start = len(self.rows)
            method()
            return self.rows[start:]
        return run

    def run(self):
        with self.server:
            self.seed()
            try:
                run_cases(self.args, {name: self.case(getattr(self, name)) for name in CASES}, FAULTS)
            finally:
                if self.xserver:
                    self.xserver.__exit__()
                self.base.close()


def last_line(run):
    lines = [line for line in run.stderr.splitlines() if line.startswith("quorlane-cli: ")]
    return lines[-1][:200] if lines else "(nothing)"


def safe_links(profile):
    try:
        return profile.news_links()
    except Exception:  # a damaged file may not be readable at all
        return set()


def subprocess_check(profile, path):
    run = subprocess.run([profile.args.checker, path], capture_output=True, text=True, timeout=60)
    return run.returncode == 0, run.stdout


if __name__ == "__main__":
    StoreFaults(parse_arguments(__doc__, CASES)).run()
