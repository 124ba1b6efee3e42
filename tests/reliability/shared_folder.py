#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktop program and quorlane-cli on one data folder. Both refresh the same 60 channels at
once, twice: every served item must be stored exactly once. quorlane-cli unsubscribes,
subscribes and clears while the desktop program shows items: the desktop program must stay up
and its next refresh must follow the channels as they now are. A display of an item that
quorlane-cli has cleared meanwhile must show nothing and mark nothing."""

import random
import time

from harness import (Desktop, FeedServer, FeedSet, NewsListOnScreen, Profile, XServer, desktop_settings, expect,
                     run_script, stored_count)

CASES = ("simultaneous_refresh", "cli_changes_under_desktop", "display_after_clear")
FAULTS = ("display_after_clear",)


def feed_hits(server):
    return sum(count for path, count in list(server.hits.items()) if path.startswith("/feed/"))


def wait_for_hits(server, count, seconds, desktop):
    deadline = time.monotonic() + seconds
    while feed_hits(server) < count:
        desktop.expect_running("while refreshing")
        expect(time.monotonic() < deadline, f"{feed_hits(server)} of {count} channel downloads within {seconds} s")
        time.sleep(0.1)


def wait_until_settled(profile, seconds=3.0):
    """The rows once the store has stopped growing for that long."""
    rows, since = None, time.monotonic()
    while time.monotonic() - since < seconds:
        now = profile.rows(profile.news_file, "SELECT url FROM news_cont")
        if now != rows:
            rows, since = now, time.monotonic()
        time.sleep(0.5)
    return [row[0] for row in rows]


def dismiss_message(x):
    """Answers a message box, if the last action brought one up; whether it did."""
    time.sleep(1.5)
    if not x.wait_for_window("提示信息", 0.5):
        return False
    x.key("Return")
    time.sleep(0.5)
    return True


class SharedFolder:
    def __init__(self, args):
        self.args = args

    def simultaneous_refresh(self):
        """Two rounds of 480 new items, each refreshed by the desktop program and by three
        quorlane-cli refreshes, one after the other, started 2, 6 and 10 s into its cycle."""
        channels, items = 60, 8
        feeds = FeedSet(channels, items_per_generation=items, window=1)
        rows = []
        with FeedServer(feeds, feed_delay=0.05) as server, XServer() as x:
            profile = Profile(self.args)
            profile.subscribe([server.url(f"/feed/{c}.xml") for c in range(channels)])
            # The desktop program starts its first cycle as soon as its list is loaded.
            profile.write_settings(desktop_settings("Automatic=1\n"))
            desktop = None
            for round_number in range(2):
                feeds.advance()
                before = feed_hits(server)
                started = time.monotonic()
                if desktop is None:
                    desktop = Desktop(profile, x)
                else:
                    x.key("F5")
                outcomes, by_cli = [], 0
                for delay in (2, 6, 10):
                    time.sleep(max(0.0, started + delay - time.monotonic()))
                    run = profile.start_cli("refresh").wait(300)
                    # A batch that waits longer than the busy limit for the other program is refused
                    # and said to be locked; anything else is a failure.
                    expect(run.returncode == 0 or "locked by another program" in run.stderr,
                           f"quorlane-cli refresh beside the desktop program: {run}")
                    outcomes.append(str(run.returncode))
                    by_cli += stored_count(run) or 0
                wait_for_hits(server, before + 4 * channels, 300, desktop)
                urls = wait_until_settled(profile)
                served = set()
                for generation in range(1, feeds.generation + 1):
                    served |= feeds.served_links(server.port, generation)
                expect(len(urls) == len(set(urls)), f"{len(urls) - len(set(urls))} items stored twice")
                expect(set(urls) == served, f"{len(served - set(urls))} served items missing, "
                                            f"{len(set(urls) - served)} not served")
                profile.expect_tree_counts()
                ok, findings = profile.check_store()
                expect(ok, findings)
                rows.append(f"shared-folder: round {round_number + 1}: the desktop program and 3 quorlane-cli "
                            f"refreshes (exit {', '.join(outcomes)}) of {channels} channels at once: "
                            f"{len(urls)} rows, {len(set(urls))} distinct; of the {channels * items} new, quorlane-cli "
                            f"counted {by_cli}, the desktop program stored the rest; {time.monotonic() - started:.0f} s, "
                            f"desktop {desktop.rss_kb()} kB")
            desktop.kill()
            profile.close()
        return rows

    def cli_changes_under_desktop(self):
        channels, removed, added = 8, 3, 8  # channel 8 is served but subscribed only on the way
        feeds = FeedSet(channels + 1, items_per_generation=6, window=1)
        with FeedServer(feeds) as server, XServer() as x:
            profile = Profile(self.args)
            profile.subscribe([server.url(f"/feed/{c}.xml") for c in range(channels)])
            feeds.advance()
            run = profile.cli("refresh")
            expect(run.returncode == 0, f"refresh: {run}")
            profile.write_settings(desktop_settings())
            desktop = Desktop(profile, x)
            screen = NewsListOnScreen(x)
            screen.click_row(screen.wait_for_rows(3)[0])
            screen.take_keyboard()
            commands = [("unsubscribe", server.url(f"/feed/{removed}.xml")),
                        ("subscribe", server.url(f"/feed/{added}.xml"), "--name", "新频道"), ("clear",)]
            done = []
            for step in range(12):
                # Each Ctrl+Down shows the next item: read from the store and marked read there.
                x.key("Down", "Control_L")
                time.sleep(random.uniform(0.2, 0.8))
                if step % 3 == 1 and commands:
                    command = commands.pop(0)
                    run = profile.cli(*command)
                    expect(run.returncode == 0,
                           f"quorlane-cli {command[0]} while the desktop program shows items: {run}")
                    done.append(command[0])
                desktop.expect_running(f"after quorlane-cli {', '.join(done)}")
            expect(not profile.news_links(), "items left after the clear")
            # The next refresh of the desktop program fetches the channels the store holds now.
            feeds.advance()
            before, target = dict(server.hits), feed_hits(server) + channels
            x.key("F5")
            wait_for_hits(server, target, 120, desktop)
            links = set(wait_until_settled(profile))
            fetched = {c: server.hits.get(f"/feed/{c}.xml", 0) - before.get(f"/feed/{c}.xml", 0)
                       for c in range(channels + 1)}
            expect(fetched[removed] == 0, "the desktop program fetched the channel quorlane-cli unsubscribed")
            expect(fetched[added] == 1, "the desktop program did not fetch the channel quorlane-cli subscribed")
            expected = {feeds.link(server.port, c, feeds.generation, i)
                        for c in range(channels + 1) if c != removed for i in range(feeds.items)}
            expect(links == expected, f"after the desktop program's refresh: {len(expected - links)} items missing, "
                                      f"{len(links - expected)} unexpected")
            profile.expect_tree_counts()
            ok, findings = profile.check_store()
            expect(ok, findings)
            rss = desktop.rss_kb()
            desktop.kill()
            profile.close()
        return [f"shared-folder: quorlane-cli {', '.join(done)} while the desktop program showed 12 items: all exit 0, "
                f"the desktop program ran on ({rss} kB); its next refresh fetched the subscribed channel and not "
                f"the unsubscribed one and stored {len(links)} items, counts exact"]

    def display_after_clear(self):
        """Refresh, start the desktop program, click the top item, quorlane-cli clear, Ctrl+Down."""
        feeds = FeedSet(3, items_per_generation=5)
        with FeedServer(feeds) as server, XServer() as x:
            profile = Profile(self.args)
            profile.subscribe([server.url(f"/feed/{c}.xml") for c in range(3)])
            feeds.advance()
            run = profile.cli("refresh")
            expect(run.returncode == 0, f"refresh: {run}")
            stored = profile.news_links()
            profile.write_settings(desktop_settings())
            desktop = Desktop(profile, x)
            screen = NewsListOnScreen(x)
            top, second = screen.wait_for_rows(3)[:2]
            unread_icon = screen.icon(second)
            screen.click_row(top)
            screen.take_keyboard()
            shown = screen.address()
            expect(shown in stored, f"the top item's display put {shown!r} in the address box")
            run = profile.cli("clear")
            expect(run.returncode == 0, f"clear: {run}")
            x.key("Down", "Control_L")
            told = dismiss_message(x)
            address = screen.address()
            # A click on the top row leaves the second unselected, its icon drawn as any other row's;
            # a list emptied meanwhile has no row there.
            screen.click_row(top)
            told = dismiss_message(x) or told
            icon = screen.icon(second)
            desktop.expect_running("after a display of a cleared item")
            desktop.kill()
            profile.close()
        expect(address not in stored - {shown},
               f"the address box shows {address}, an item that is no longer stored (the page is still {shown})")
        expect(icon == unread_icon or len(set(icon)) == 1,
               "the row of an item that is no longer stored was marked read")
        return [f"shared-folder: Ctrl+Down to an item quorlane-cli had cleared: the address box shows "
                f"{address or 'nothing'}, the row is not marked read" + (", a message box told it" if told else "")]


if __name__ == "__main__":
    run_script(__doc__, SharedFolder, CASES, FAULTS)
