#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The wall clock moved under both programs with libfaketime (the monotonic clock left as it is,
as a real change of the system time leaves it): quorlane-cli refreshes, lists and shows with the
clock 2 days behind and 400 days ahead; the desktop program and a quorlane-cli refresh go on
through jumps of -2 and +400 days while they run. Every cycle must end and store what the
channels serve, and the counts must stay exact."""

import os
import subprocess
import time

from harness import (Desktop, FeedServer, FeedSet, NewsListOnScreen, Profile, XServer, desktop_settings, expect,
                     run_script, stored_count)

CASES = ("fixed_offsets", "jumps_while_running")
LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"
OFFSETS = ("-2d", "+400d")
CHANNELS = 10


def fake_clock(profile, spec_file):
    """The programs of this profile read their clock's offset from spec_file, again every second."""
    expect(os.path.exists(LIBRARY), f"{LIBRARY} is missing (Debian's libfaketime)")
    profile.env.update({"LD_PRELOAD": LIBRARY, "FAKETIME_TIMESTAMP_FILE": spec_file, "FAKETIME_CACHE_DURATION": "1",
                        "FAKETIME_DONT_FAKE_MONOTONIC": "1"})


def set_clock(spec_file, offset):
    with open(spec_file, "w") as f:
        f.write(offset + "\n")
    time.sleep(1.5)  # read again within a second


def program_date(profile):
    """The date as the faked programs see it, from a program of the same environment."""
    return subprocess.run(["date", "-u", "+%Y-%m-%d"], env=profile.env, capture_output=True, text=True).stdout.strip()


class ClockJumps:
    def __init__(self, args):
        self.args = args

    def refresh_stores_all(self, profile, feeds, port, before):
        run = profile.cli("refresh", timeout=300)
        expect(run.returncode == 0, f"refresh: {run}")
        now = profile.news_links()
        missing = feeds.served_links(port) - now
        expect(not missing, f"{len(missing)} served items not stored")
        expect(stored_count(run) == len(now) - len(before),
               f"counted {stored_count(run)}, stored {len(now) - len(before)}")
        return run, now

    def fixed_offsets(self):
        rows = []
        feeds = FeedSet(CHANNELS)
        with FeedServer(feeds) as server:
            for offset in OFFSETS:
                profile = Profile(self.args)
                clock_file = os.path.join(profile.root, "faketime")
                set_clock(clock_file, offset)
                fake_clock(profile, clock_file)
                profile.subscribe([server.url(f"/feed/{c}.xml") for c in range(CHANNELS)])
                feeds.advance()
                run, links = self.refresh_stores_all(profile, feeds, server.port, set())
                feeds.advance()
                again, links = self.refresh_stores_all(profile, feeds, server.port, links)
                listed = profile.cli("list", "--window", "4")
                expect(listed.returncode == 0, f"list: {listed}")
                shown = profile.cli("show", sorted(links)[0])
                expect(shown.returncode == 0, f"show: {shown}")
                ok, findings = profile.check_store()
                expect(ok, findings)
                rows.append(f"clock-jumps: the clock at {offset} ({program_date(profile)}): two refreshes of "
                            f"{CHANNELS} channels exit 0 and stored all {len(links)} served items, counts exact; "
                            f"list of the last year shows {len(listed.stdout.splitlines())}; show exit 0")
                profile.close()
        return rows

    def jumps_while_running(self):
        feeds = FeedSet(CHANNELS)
        with FeedServer(feeds, feed_delay=0.3) as server, XServer() as x:
            profile = Profile(self.args)
            clock_file = os.path.join(profile.root, "faketime")
            set_clock(clock_file, "+0")
            fake_clock(profile, clock_file)
            profile.subscribe([server.url(f"/feed/{c}.xml") for c in range(CHANNELS)])
            profile.write_settings(desktop_settings())
            desktop = Desktop(profile, x)
            NewsListOnScreen(x).take_keyboard()
            links = set()
            steps = []
            for offset in ("+0", "-2d", "+400d", "+0"):
                set_clock(clock_file, offset)
                feeds.advance()
                hits = sum(n for p, n in server.hits.items() if p.startswith("/feed/"))
                started = time.monotonic()
                x.key("F5")
                while sum(n for p, n in server.hits.items() if p.startswith("/feed/")) < hits + CHANNELS:
                    desktop.expect_running(f"after the clock moved to {offset}")
                    expect(time.monotonic() - started < 120, f"no whole cycle within 120 s after the clock moved to "
                                                             f"{offset}")
                    time.sleep(0.2)
                deadline = time.monotonic() + 30
                while not feeds.served_links(server.port) <= profile.news_links() and time.monotonic() < deadline:
                    time.sleep(0.5)
                expect(feeds.served_links(server.port) <= profile.news_links(),
                       f"the cycle after the clock moved to {offset} did not store every served item")
                steps.append(f"{offset}: {time.monotonic() - started:.0f} s")
            rss = desktop.rss_kb()
            desktop.kill()
            # quorlane-cli while the clock jumps back and forth during its cycle of 3 s or more.
            links = profile.news_links()
            feeds.advance()
            refresh = profile.start_cli("refresh")
            for offset in ("+400d", "-2d", "+0"):
                time.sleep(1)
                with open(clock_file, "w") as f:
                    f.write(offset + "\n")
            run = refresh.wait(300)
            expect(run.returncode == 0, f"refresh while the clock jumped: {run}")
            now = profile.news_links()
            expect(feeds.served_links(server.port) <= now, "the refresh while the clock jumped missed items")
            expect(stored_count(run) == len(now) - len(links), "the refresh while the clock jumped miscounted")
            ok, findings = profile.check_store()
            expect(ok, findings)
            profile.close()
        return [f"clock-jumps: the desktop program, its clock moved between F5 cycles of {CHANNELS} channels: "
                f"{', '.join(steps)} for each whole cycle, every served item stored, {rss} kB",
                f"clock-jumps: a quorlane-cli refresh whose clock jumped +400 days, -2 days and back while it ran: "
                f"exit 0 in {run.seconds:.0f} s, {stored_count(run)} new items counted and stored"]


if __name__ == "__main__":
    run_script(__doc__, ClockJumps, CASES)
