#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A soak of the desktop program under Xvfb: 100 local channels refreshed every minute (F5;
the automatic period, written by hand as 1 minute, is read as its 10-minute floor) while this
script clicks channels, moves through the list (which shows each item), changes the time
window, and runs quorlane-cli list and show on the same data folder. The program must stay
up and keep refreshing (a hung window thread starts no cycle), memory must stay flat after
the first cycles, and the counts must match the store. Without --desktop the same soak runs
a quorlane-cli refresh every minute instead (for a ThreadSanitizer build of quorlane-cli,
run with TSAN_OPTIONS="halt_on_error=1 exitcode=66")."""

import os
import random
import time

from harness import FeedServer, FeedSet, Profile, XServer, desktop_settings, expect, main, parse_arguments, report

CHANNELS = 100
CYCLE_SECONDS = 60
# Places in the window at 0,0 of 1200x900 (the settings fix it): the channel tree on the
# left, the time window box in the tool bar.
TREE_X, TREE_TOP, TREE_BOTTOM = 70, 120, 700
TIME_BOX = (560, 45)
TSAN_EXIT = 66  # TSAN_OPTIONS exitcode of the ThreadSanitizer soak


def group_rss_kb(pid):
    """Resident memory of the program and the browser processes it started."""
    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[2]) != pid and int(entry) != pid:  # the process group id
                continue
            with open(f"/proc/{entry}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except (OSError, IndexError, ValueError):
            pass
    return total


class Soak:
    def __init__(self, args):
        self.args = args
        self.minutes = args.minutes or 5
        self.feeds = FeedSet(CHANNELS, items_per_generation=4)
        self.server = FeedServer(self.feeds)
        self.profile = Profile(args)
        self.cli_runs = {"list": 0, "show": 0, "failed": 0}
        self.stored = []  # items stored by the last cycle, for show
        self.cycles = []  # channel downloads seen in each minute
        self.samples = []  # (minute, kB, kB with helper processes)
        self.actions = 0

    def cli_action(self, action):
        """quorlane-cli list or show beside the refreshing program: it may be refused as
        locked (after the busy wait), never hang or fail otherwise."""
        if action == "list":
            run = self.profile.cli("list", "--window", str(random.randint(0, 4)), timeout=60)
        else:
            run = self.profile.cli("show", random.choice(self.stored), timeout=60)
        expect(run.returncode != "timeout", f"quorlane-cli {action} hung: {run}")
        expect(run.returncode != TSAN_EXIT, f"ThreadSanitizer report in quorlane-cli {action}: {run}")
        self.cli_runs[action] += 1
        if run.returncode != 0:
            self.cli_runs["failed"] += 1
            expect("locked by another program" in run.stderr, f"quorlane-cli {action} failed: {run}")

    def minute_passed(self, rss, rss_all):
        hits = feed_hits(self.server)
        self.cycles.append(hits - self.cycle_hits)
        self.cycle_hits = hits
        self.samples.append(((time.monotonic() - self.started) / 60, rss, rss_all))
        print(f"minute {self.samples[-1][0]:.1f}: {rss} kB, {rss_all} kB with helpers, "
              f"{self.cycles[-1]} channel downloads", flush=True)
        self.stored = sorted(self.profile.news_links())
        self.feeds.advance()

    def desktop(self, x):
        """The desktop program refreshing every minute (F5) while the script clicks."""
        self.profile.write_settings(desktop_settings("Automatic=1\nDownPeriod=1\n"))
        desktop = self.profile.start_desktop(x.display)
        next_cycle = self.started + CYCLE_SECONDS
        while time.monotonic() - self.started < self.minutes * 60:
            if desktop.poll() is not None:
                expect(False, f"the desktop program ended: {desktop.wait(1)}")
            if time.monotonic() >= next_cycle:
                self.minute_passed(desktop.rss_kb(), group_rss_kb(desktop.pid))
                x.key("F5")
                next_cycle += CYCLE_SECONDS
            action = random.choice(["channel", "next", "previous", "window", "list", "all"] +
                                   (["show"] if self.stored else []))
            if action == "channel":
                x.click(TREE_X, random.randint(TREE_TOP, TREE_BOTTOM))
            elif action == "all":
                x.click(TREE_X, TREE_TOP - 20)
            elif action == "next":
                x.key("Down", "Control_L")
            elif action == "previous":
                x.key("Up", "Control_L")
            elif action == "window":
                x.click(*TIME_BOX)
                time.sleep(0.3)
                x.key(random.choice(["Up", "Down"]))
                x.key("Return")
            else:
                self.cli_action(action)
            self.actions += 1
            time.sleep(random.uniform(0.3, 1.5))
        time.sleep(20)  # the last cycle ends
        if desktop.poll() is not None:
            expect(False, f"the desktop program ended: {desktop.wait(1)}")
        self.samples.append(((time.monotonic() - self.started) / 60, desktop.rss_kb(), group_rss_kb(desktop.pid)))
        desktop.kill()
        desktop.wait(30)

    def terminal(self):
        """Without the desktop program: a quorlane-cli refresh every minute while list and show
        run beside it (the ThreadSanitizer soak, whose reports end a program with TSAN_EXIT)."""
        next_cycle = self.started
        refresh = None
        peak = 0
        while time.monotonic() - self.started < self.minutes * 60 or refresh is not None:
            if refresh is not None and refresh.poll() is not None:
                run = refresh.wait(1)
                expect(run.returncode != TSAN_EXIT, f"ThreadSanitizer report in refresh: {run.stderr[-4000:]}")
                expect(run.returncode == 0 or "locked by another program" in run.stderr, f"refresh: {run}")
                peak = max(peak, run.peak_kb)
                refresh = None
            if refresh is None and time.monotonic() >= next_cycle and \
                    time.monotonic() - self.started < self.minutes * 60:
                if self.started != next_cycle:
                    self.minute_passed(peak, peak)
                refresh = self.profile.start_cli("refresh")
                next_cycle += CYCLE_SECONDS
            if refresh is not None:
                refresh.peak_kb = max(refresh.peak_kb, refresh.status_kb("VmHWM"))
            if self.stored or random.random() < 0.5:
                self.cli_action(random.choice(["list", "show"] if self.stored else ["list"]))
                self.actions += 1
            time.sleep(random.uniform(0.3, 1.5))
        self.samples.append(((time.monotonic() - self.started) / 60, peak, peak))

    def check_counts(self):
        """The counts that quorlane-cli shows are the store's rows."""
        ok, findings = self.profile.check_store()
        expect(ok, findings)
        by_channel = self.profile.expect_tree_counts()
        listed = self.profile.cli("list", "--window", "4")
        expect(len(listed.stdout.splitlines()) == sum(by_channel.values()),
               f"list shows {len(listed.stdout.splitlines())} rows, the store holds {sum(by_channel.values())}")
        return sum(by_channel.values())

    def run(self):
        with self.server:
            self.profile.subscribe([self.server.url(f"/feed/{c}.xml") for c in range(CHANNELS)])
            self.feeds.advance()
            self.started = time.monotonic()
            self.cycle_hits = feed_hits(self.server)
            if self.args.desktop:
                with XServer() as x:
                    self.desktop(x)
                program = "the desktop program"
            else:
                self.terminal()
                program = "quorlane-cli refresh"
            # Every minute a full cycle: a hung window thread would have started none.
            expect(all(n >= CHANNELS for n in self.cycles[1:]), f"channel downloads per minute: {self.cycles}")
            items = self.check_counts()
        # Flat after the first cycles: what the program holds at the end is near what it held
        # after its second cycle (a leak of an item's worth per cycle would show). Each
        # quorlane-cli refresh is a new process, whose peak grows only with the list it loads.
        if self.args.desktop and len(self.samples) >= 3:
            settled, final = self.samples[1][1], self.samples[-1][1]
            expect(final <= settled * 1.3 + 20 * 1024, f"memory grew from {settled} to {final} kB: {self.samples}")
        report([f"soak ({program}): {self.minutes:g} min, {len(self.cycles)} cycles of {CHANNELS} channels, "
                f"{self.actions} actions (quorlane-cli list {self.cli_runs['list']}, show {self.cli_runs['show']}, "
                f"{self.cli_runs['failed']} refused as locked), {items} items, counts exact",
                f"soak ({program}): memory by minute (kB / kB with helper processes): " +
                ", ".join(f"{m:.0f}: {a}/{b}" for m, a, b in self.samples)])
        self.profile.close()


def feed_hits(server):
    return sum(count for path, count in list(server.hits.items()) if path.startswith("/feed/"))


if __name__ == "__main__":
    main(lambda: Soak(parse_arguments(__doc__)).run())
