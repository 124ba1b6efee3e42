#!/usr/bin/env python3
"""A soak of the desktop program under Xvfb: 100 local channels refreshed every minute (F5;
the automatic period, written by hand as 1 minute, is read as its 10-minute floor) while this
script clicks channels, moves through the list (which shows each item), changes the time
window, and runs quorlane-cli list and show on the same data folder. The program must stay
up and keep refreshing (a hung window thread starts no cycle), memory must stay flat after
the first cycles, and the counts must match the store."""

import random
import time

from harness import FeedServer, FeedSet, Profile, XServer, desktop_settings, expect, main, parse_arguments, report

CHANNELS = 100
CYCLE_SECONDS = 60
# Places in the window at 0,0 of 1200x900 (the settings fix it): the channel tree on the
# left, the time window box in the tool bar.
TREE_X, TREE_TOP, TREE_BOTTOM = 70, 120, 700
TIME_BOX = (560, 45)


def group_rss_kb(pid):
    """Resident memory of the program and the browser processes it started."""
    import os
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


def body(args):
    minutes = args.minutes or 5
    feeds = FeedSet(CHANNELS, items_per_generation=4)
    rows = []
    with FeedServer(feeds) as server, XServer() as x:
        profile = Profile(args)
        profile.subscribe([server.url(f"/feed/{c}.xml") for c in range(CHANNELS)])
        profile.write_settings(desktop_settings("Automatic=1\nDownPeriod=1\n"))
        feeds.advance()
        desktop = profile.start_desktop(x.display)
        started = time.monotonic()
        samples = []  # (minute, main process kB, with the browser processes kB)
        cycles_seen = []
        cli_runs = {"list": 0, "show": 0, "failed": 0}
        actions = 0
        next_cycle = started + CYCLE_SECONDS
        cycle_hits = feed_hits(server)
        stored = []
        while time.monotonic() - started < minutes * 60:
            if desktop.poll() is not None:
                expect(False, f"the desktop program ended: {desktop.wait(1)}")
            now = time.monotonic()
            if now >= next_cycle:
                hits = feed_hits(server)
                cycles_seen.append(hits - cycle_hits)
                cycle_hits = hits
                samples.append(((now - started) / 60, desktop.rss_kb(), group_rss_kb(desktop.pid)))
                print(f"minute {samples[-1][0]:.1f}: {samples[-1][1]} kB main, {samples[-1][2]} kB with browser, "
                      f"{cycles_seen[-1]} channel downloads", flush=True)
                stored = sorted(profile.news_links())
                feeds.advance()
                x.key("F5")
                next_cycle += CYCLE_SECONDS
            action = random.choice(["channel", "next", "previous", "window", "list", "all"] + (["show"] if stored else []))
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
                run = (profile.cli("list", "--window", str(random.randint(0, 4)), timeout=60) if action == "list"
                       else profile.cli("show", random.choice(stored), timeout=60))
                expect(run.returncode != "timeout", f"quorlane-cli {action} hung: {run}")
                cli_runs[action] += 1
                if run.returncode != 0:
                    cli_runs["failed"] += 1
                    expect("locked by another program" in run.stderr, f"quorlane-cli {action} failed: {run}")
            actions += 1
            time.sleep(random.uniform(0.3, 1.5))
        # Every minute a full cycle: a hung window thread would have started none.
        expect(all(n >= CHANNELS for n in cycles_seen[1:]), f"channel downloads per minute: {cycles_seen}")
        time.sleep(20)  # the last cycle ends
        if desktop.poll() is not None:
            expect(False, f"the desktop program ended: {desktop.wait(1)}")
        final = (((time.monotonic() - started) / 60), desktop.rss_kb(), group_rss_kb(desktop.pid))
        samples.append(final)
        desktop.kill()
        desktop.wait(30)
        ok, findings = profile.check_store()
        expect(ok, findings)
        # The counts that quorlane-cli shows are the store's rows.
        stored = profile.rows(profile.news_file, "SELECT source, count(*) FROM news_cont GROUP BY source")
        by_channel = {source: int(count) for source, count in stored}
        tree = profile.cli("channels")
        expect(tree.returncode == 0, f"channels: {tree}")
        for line in tree.stdout.splitlines():
            fields = line.split("\t")
            if len(fields) >= 6 and fields[5]:
                expect(int(fields[2] or 0) == by_channel.get(fields[5], 0),
                       f"{fields[5]}: the tree counts {fields[2]}, the store holds {by_channel.get(fields[5], 0)}")
        listed = profile.cli("list", "--window", "4")
        expect(len(listed.stdout.splitlines()) == sum(by_channel.values()),
               f"list shows {len(listed.stdout.splitlines())} rows, the store holds {sum(by_channel.values())}")
        # Flat after the first cycles: what the program holds at the end is near what it held
        # after its second cycle (a leak of one item's worth per cycle would show).
        if len(samples) >= 3:
            settled = samples[1][1]
            expect(final[1] <= settled * 1.3 + 20 * 1024, f"memory grew from {settled} to {final[1]} kB: {samples}")
        rows.append(f"soak: {minutes:g} min, {len(cycles_seen)} cycles of {CHANNELS} channels, {actions} actions "
                    f"(quorlane-cli list {cli_runs['list']}, show {cli_runs['show']}, {cli_runs['failed']} refused "
                    f"as locked), {sum(by_channel.values())} items, counts exact")
        rows.append("soak: memory (minute: main kB / with browser kB): " +
                    ", ".join(f"{m:.0f}: {a}/{b}" for m, a, b in samples))
        profile.close()
    report(rows)


def feed_hits(server):
    return sum(count for path, count in list(server.hits.items()) if path.startswith("/feed/"))


if __name__ == "__main__":
    main(lambda: body(parse_arguments(__doc__)))
