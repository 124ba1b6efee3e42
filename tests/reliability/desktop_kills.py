#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Kills the desktop program with SIGKILL while it writes what the user asked for through its
window: clearing all offline news (File menu, confirmed), subscribing 2,000 channels of an OPML
file through the import dialogs, saving the settings dialog and the window's state at exit.
After every kill both files must pass the integrity check and the settings file must still be
read: the clear removed all or nothing, the import subscribed all or nothing, each setting is
the old value or the new one, and the program starts again over what is left."""

import collections
import configparser
import os
import random
import time

from harness import (Desktop, FeedServer, FeedSet, NewsListOnScreen, Profile, XServer, desktop_settings, expect,
                     run_script, stored_count)

CASES = ("clear_all", "opml_import", "settings_save")
OUTLINES = 2000
SETTINGS_BUTTON = (55, 38)  # the tool bar's second button


def journals(profile):
    return any(os.path.exists(path + "-journal") and os.path.getsize(path + "-journal") > 0
               for path in (profile.channels_file, profile.news_file))


def channel_count(profile):
    return int(profile.rows(profile.channels_file, "SELECT count(*) FROM channels")[0][0])


class DesktopKills:
    def __init__(self, args):
        self.args = args

    def kill_after(self, desktop, profile, delay, store=True):
        """SIGKILL that long after the last key; what it hit."""
        time.sleep(delay)
        hot = journals(profile)
        ended_first = desktop.process.poll() is not None
        desktop.kill()
        ok, findings = profile.check_store()
        expect(ok, f"store damaged by a kill {delay:.2f} s after the command:\n{findings}")
        if ended_first:
            return "ended before the kill"
        if not store:
            return "killed"
        return "killed inside a write transaction" if hot else "killed outside a transaction"

    def starts_again(self, profile, x, tally, outcome):
        """Counts what a kill hit and left; the next start must find the single-instance lock of the
        killed program stale and start over what is left."""
        tally[outcome] += 1
        desktop = Desktop(profile, x)
        time.sleep(1)
        desktop.expect_running("when started after a kill")
        desktop.kill()

    def clear_all(self):
        channels = 40
        feeds = FeedSet(channels, items_per_generation=100, window=1, description_bytes=1500)
        tally = collections.Counter()
        with FeedServer(feeds) as server, XServer() as x:
            profile = Profile(self.args)
            profile.subscribe([server.url(f"/feed/{c}.xml") for c in range(channels)])
            profile.write_settings(desktop_settings())
            screen = NewsListOnScreen(x)
            seconds = None  # how long a whole clear takes, from the answer to an empty store
            for run_number in range(1 + (self.args.runs or 8)):
                before = profile.news_links()
                if not before:  # the same number of items before every clear
                    feeds.advance()
                run = profile.cli("refresh", timeout=300)
                expect(run.returncode == 0, f"refresh: {run}")
                now = profile.news_links()
                expect(stored_count(run) == len(now) - len(before), f"refresh miscounted: {run}")
                desktop = Desktop(profile, x)
                screen.wait_for_rows(3)
                screen.take_keyboard()
                x.key("f", "Alt_L")
                time.sleep(0.5)
                x.key("c")
                expect(x.wait_for_window("提示信息", 10), "clearing asked nothing")
                if seconds is None:
                    x.key("Return")
                    answered = time.monotonic()
                    expect(x.answer("提示信息"), "the question to clear was not answered")
                    while profile.news_links() and time.monotonic() - answered < 60:
                        time.sleep(0.01)
                    seconds = time.monotonic() - answered
                    desktop.expect_running("after clearing")
                    desktop.kill()
                    expect(not profile.news_links(), "the clear did not empty the store within 60 s")
                    continue
                x.key("Return")
                outcome = self.kill_after(desktop, profile, random.uniform(0.0, seconds * 1.5))
                left = profile.news_links()
                expect(left == now or not left, f"a killed clear left {len(left)} of {len(now)} items")
                self.starts_again(profile, x, tally, outcome + ("; all removed" if not left else "; nothing removed"))
            profile.close()
        return [f"desktop-kills: clearing all offline news ({len(now)} items) through the File "
                f"menu: {seconds:.2f} s from the answer to an empty store"] + \
               [f"desktop-kills: the same clear killed, {n}x: {what}" for what, n in sorted(tally.items())]

    def import_through_dialogs(self, profile, x, opml):
        """File menu, import: the address typed into the first dialog, every channel ticked in the
        second. The desktop program is left running with the second dialog open."""
        desktop = Desktop(profile, x)
        time.sleep(1)
        NewsListOnScreen(x).take_keyboard()
        x.key("f", "Alt_L")
        time.sleep(0.5)
        x.key("i")
        expect(x.wait_for_window("打开...", 10), "the import asked for no address")
        x.type_text(opml)
        x.key("Return")
        expect(x.wait_for_window("订阅频道组", 10), "the import dialog did not open")
        time.sleep(2)  # the group loads on a worker thread
        for _ in range(OUTLINES):
            x.key("Down")
            x.key("space")
        return desktop

    def wait_for_close(self, x, title, seconds):
        deadline = time.monotonic() + seconds
        while x.shown(title) and time.monotonic() < deadline:
            time.sleep(0.05)
        expect(time.monotonic() < deadline, f"{title} did not close within {seconds} s")

    def opml_import(self):
        with XServer() as x:
            # The first import runs to its end: its time through the dialog, and what it subscribed.
            profile = Profile(self.args)
            opml = self.write_opml(profile, "whole")
            profile.write_settings(desktop_settings())
            desktop = self.import_through_dialogs(profile, x, opml)
            pressed = time.monotonic()
            x.key("o", "Alt_L")
            # The import ends with its summary, which the dialog waits for.
            expect(x.wait_for_window("提示信息", 120), "the import said nothing within 120 s")
            seconds = time.monotonic() - pressed
            x.key("Return")
            self.wait_for_close(x, "订阅频道组", 10)
            desktop.expect_running("after the import")
            rss = desktop.rss_kb()
            desktop.kill()
            expect(channel_count(profile) == OUTLINES, f"the import subscribed {channel_count(profile)} channels")
            listed = profile.cli("channels")
            expect(len(listed.stdout.splitlines()) == OUTLINES, f"channels lists {len(listed.stdout.splitlines())}")
            profile.close()
            tally = collections.Counter()
            for run_number in range(self.args.runs or 6):
                profile = Profile(self.args)
                opml = self.write_opml(profile, str(run_number))
                profile.write_settings(desktop_settings())
                desktop = self.import_through_dialogs(profile, x, opml)
                x.key("o", "Alt_L")
                outcome = self.kill_after(desktop, profile, random.uniform(0.0, seconds * 1.2))
                count = channel_count(profile)
                expect(count in (0, OUTLINES), f"a killed import left {count} of {OUTLINES} channels")
                self.starts_again(profile, x, tally, outcome + ("; all subscribed" if count else "; none subscribed"))
                profile.close()
        return [f"desktop-kills: an OPML file of {OUTLINES} outlines, every one ticked in the import dialog: "
                f"subscribed in {seconds:.1f} s after OK, desktop {rss} kB"] + \
               [f"desktop-kills: the same import after OK, {n}x: {what}" for what, n in sorted(tally.items())]

    @staticmethod
    def write_opml(profile, tag):
        body = "".join(f'<outline text="频道{tag}-{i}" type="rss" xmlUrl="http://127.0.0.1:9/{tag}/{i}.xml"/>'
                       for i in range(OUTLINES))
        path = os.path.join(profile.root, f"group-{tag}.opml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(f'<?xml version="1.0" encoding="utf-8"?><opml version="1.0"><head><title>组</title></head>'
                    f'<body>{body}</body></opml>')
        return path

    def settings_save(self):
        """The settings dialog's OK writes five values; the close of the window writes its place, its
        panes and its columns. Each is killed at a random moment after it was asked for."""
        tally = collections.Counter()
        feeds = FeedSet(3)
        with FeedServer(feeds) as server, XServer() as x:
            profile = Profile(self.args)
            profile.subscribe([server.url(f"/feed/{c}.xml") for c in range(3)])
            profile.write_settings(desktop_settings("[Search]\nHome=http://127.0.0.1:9/\n"))
            old = 4
            for run_number in range(self.args.runs or 8):
                new = 2 + run_number % 8
                new = new if new != old else new + 1
                desktop = Desktop(profile, x)
                time.sleep(1)
                NewsListOnScreen(x).take_keyboard()
                if run_number % 2 == 0:
                    what = "the settings dialog's OK"
                    x.click(*SETTINGS_BUTTON)
                    expect(x.wait_for_window("设置", 10), "the settings dialog did not open")
                    x.key("a", "Control_L")
                    x.type_text(str(new))
                    x.key("Return")
                    delay = random.uniform(0.0, random.choice((0.05, 0.5)))
                else:
                    what = "the window's close"
                    x.key("f", "Alt_L")
                    time.sleep(0.5)
                    x.key("x")
                    delay = random.uniform(0.0, random.choice((0.03, 0.2)))
                outcome = self.kill_after(desktop, profile, delay, store=False)
                values = self.read_settings(profile)
                number = values.get("settings", {}).get("threadnumber")
                expect(number in (str(old), str(new)) if run_number % 2 == 0 else number == str(old),
                       f"ThreadNumber reads {number!r} after a kill of {what} (was {old}, written {new})")
                expect(values.get("search", {}).get("home") == "http://127.0.0.1:9/",
                       f"a value not written by {what} was lost: {values}")
                listing = profile.cli("settings")
                expect(listing.returncode == 0, f"settings after a kill: {listing}")
                if run_number % 2 == 0:
                    outcome += "; ThreadNumber " + ("the new value" if number == str(new) else "the old value")
                    old = int(number)
                self.starts_again(profile, x, tally, f"{what}: {outcome}")
            leftovers = sorted(name for name in os.listdir(profile.data) if name.startswith("Quorlane.ini") and
                               name != "Quorlane.ini")
            profile.close()
        return [f"desktop-kills: {what}, {n}x" for what, n in sorted(tally.items())] + \
               [f"desktop-kills: files beside the settings file afterwards: {', '.join(leftovers) or 'none'}"]

    @staticmethod
    def read_settings(profile):
        """The settings file as an INI file; a damaged one does not parse."""
        parser = configparser.RawConfigParser(strict=False)
        try:
            parser.read(profile.settings_file, encoding="utf-8")
        except (configparser.Error, UnicodeDecodeError) as error:
            expect(False, f"the settings file does not read after a kill: {error}")
        return {section.lower(): dict(parser.items(section)) for section in parser.sections()}


if __name__ == "__main__":
    run_script(__doc__, DesktopKills, CASES)
