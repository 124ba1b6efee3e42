#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Kills quorlane-cli (refresh, clear, list) and the desktop program (refreshing) with SIGKILL
at random moments against 50 local channels. After every kill both files must pass the
engine's integrity check through the header layer, every item of the last completed refresh
must still be there (a killed clear removes all or nothing), and the next refresh must end,
store what the channels serve and count exactly what it added."""

import os
import random
import time

from harness import (FeedServer, FeedSet, Profile, XServer, desktop_settings, expect, main, parse_arguments,
                     report, stored_count)

CHANNELS = 50


def journals(profile):
    return [path for path in (profile.channels_file + "-journal", profile.news_file + "-journal")
            if os.path.exists(path) and os.path.getsize(path) > 0]


class Trial:
    def __init__(self, args):
        self.args = args
        self.feeds = FeedSet(CHANNELS)
        self.server = FeedServer(self.feeds)
        self.profile = Profile(args)
        self.outcomes = {}
        self.peak_kb = {"cli": 0, "desktop": 0}

    def note(self, what):
        self.outcomes[what] = self.outcomes.get(what, 0) + 1

    def refresh_completes(self, before):
        """The refresh after a kill: ends, stores every served item, counts what it added."""
        run = self.profile.cli("refresh", timeout=300)
        self.peak_kb["cli"] = max(self.peak_kb["cli"], run.peak_kb)
        expect(run.returncode == 0, f"the refresh after a kill did not complete: {run}")
        ok, findings = self.profile.check_store()
        expect(ok, f"store damaged after a completed refresh:\n{findings}")
        now = self.profile.news_links()
        missing = self.feeds.served_links(self.server.port) - now
        expect(not missing, f"{len(missing)} served items not stored, e.g. {sorted(missing)[:3]}")
        expect(stored_count(run) == len(now) - len(before),
               f"refresh counted {stored_count(run)} new items, the store grew by {len(now) - len(before)}")
        return now, run.seconds

    def after_kill(self, kind, before):
        ok, findings = self.profile.check_store()
        expect(ok, f"store damaged after killing {kind}:\n{findings}")
        after = self.profile.news_links()
        if kind == "clear":
            expect(after == before or not after,
                   f"a killed clear left {len(after)} of {len(before)} items: not all or nothing")
            self.note("clear killed: " + ("nothing removed" if after else "all removed"))
        else:
            lost = before - after
            expect(not lost, f"killing {kind} lost {len(lost)} items of a completed refresh")
        return after

    def kill_cli(self, kind, delay):
        process = {"refresh": lambda: self.profile.start_cli("refresh"),
                   "clear": lambda: self.profile.start_cli("clear"),
                   "list": lambda: self.profile.start_cli("list", "--window", "4")}[kind]()
        time.sleep(delay)
        if process.poll() is not None:
            self.note(f"{kind} ended before its kill")
            return
        hot = bool(journals(self.profile))
        process.kill()
        process.wait(30)
        self.note(f"{kind} killed" + (" inside a write transaction" if hot or journals(self.profile) else ""))

    def kill_desktop(self, xserver, feed_hits):
        """Starts the desktop program, which refreshes at once, and kills it after that many
        channel downloads."""
        start_hits = self.feed_hits()
        process = self.profile.start_desktop(xserver.display)
        deadline = time.monotonic() + 60
        while self.feed_hits() - start_hits < feed_hits and time.monotonic() < deadline:
            if process.poll() is not None:
                expect(False, f"the desktop program ended by itself: {process.wait(1)}")
            time.sleep(0.01)
        expect(time.monotonic() < deadline, "the desktop program did not refresh within 60 s")
        hot = bool(journals(self.profile))
        rss = process.rss_kb()
        process.kill()
        process.wait(30)
        self.peak_kb["desktop"] = max(self.peak_kb["desktop"], rss)
        self.note("desktop killed while refreshing" + (" inside a write transaction" if hot else ""))

    def feed_hits(self):
        return sum(count for path, count in list(self.server.hits.items()) if path.startswith("/feed/"))

    def run(self):
        runs = self.args.runs or 36
        with self.server:
            self.profile.subscribe([self.server.url(f"/feed/{c}.xml") for c in range(CHANNELS)])
            self.feeds.advance()
            links, refresh_seconds = self.refresh_completes(set())
            # A few generations first, so that a list load and a clear have rows to work on.
            for _ in range(3):
                self.feeds.advance()
                links, refresh_seconds = self.refresh_completes(links)
            list_seconds = self.profile.cli("list", "--window", "4").seconds
            kinds = ["clear" if i % 9 == 4 else "list" if i % 9 == 7 else "refresh" for i in range(runs)]
            for kind in kinds:
                self.feeds.advance()
                span = {"refresh": refresh_seconds, "clear": 0.5, "list": list_seconds}[kind]
                self.kill_cli(kind, random.uniform(0.02, max(0.05, span * 0.95)))
                after = self.after_kill(kind, links)
                links, seconds = self.refresh_completes(after)
                refresh_seconds = (refresh_seconds + seconds) / 2
            if self.args.desktop:
                with XServer() as xserver:
                    self.profile.write_settings(desktop_settings("Automatic=1\n"))
                    for _ in range(max(8, runs // 4)):
                        self.feeds.advance()
                        self.kill_desktop(xserver, random.randint(1, CHANNELS - 1))
                        after = self.after_kill("the desktop program", links)
                        links, _ = self.refresh_completes(after)
            report([f"crash-safety: {what}: {count}" for what, count in sorted(self.outcomes.items())] +
                   [f"crash-safety: items in the store at the end: {len(links)}",
                    f"crash-safety: peak memory of a completed quorlane-cli refresh: {self.peak_kb['cli']} kB",
                    f"crash-safety: memory of the desktop program when killed, at most: {self.peak_kb['desktop']} kB"])
        self.profile.close()


if __name__ == "__main__":
    main(lambda: Trial(parse_arguments(__doc__)).run())
