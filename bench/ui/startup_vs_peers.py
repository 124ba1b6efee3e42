#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktop reader beside RSS Guard and QuiteRSS under Xvfb, each on its own store of the same items.

Every program has the same WIDTH x HEIGHT window at the origin of a screen of that size, and each
step of a run ends at the last change of the screen (bench/support/screen.py). One run of a program:
  start: launch until the screen stands; Quorlane's list is then filled. A peer shows no items at
    start, so its all-items node (RSS Guard's account, QuiteRSS's "Unread" category: every item is
    unread) is clicked and the time until its list stands is added;
  first item: a click on the first row of the list until its page is drawn, then the PSS of the
    process tree and the sum of its processes' VmHWM;
  relists (Quorlane with 1,000,000 items): ten in turn of a time-window change (7 days, 1 year) and
    a title search typed into the search box (a word, then the empty box), PSS after each.
Runs of the programs alternate, --runs of each, medians.

usage: startup_vs_peers.py QUORLANE QUORLANE_CLI [--runs N]   (prints the rows)
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import peer_stores  # noqa: E402
from screen import Screen, end, memory  # noqa: E402

SMALL, LARGE = 100_000, 1_000_000
RELISTS = 10
# Where each program, in its WIDTH x HEIGHT window, shows what is clicked (read off screenshots).
QUORLANE_FIRST_ROW = (300, 120)
QUORLANE_TIME_WINDOW = (300, 36)
QUORLANE_SEARCH = (490, 36)
SEARCHED = "777"
PEERS = {
    # name: (profile maker, its all-items node, the first row of its list)
    "RSS Guard": (peer_stores.rssguard_profile, (120, 112), (733, 122)),
    "QuiteRSS": (peer_stores.quiterss_profile, (70, 536), (416, 113)),
}


class Failed(Exception):
    pass


def session(screen, command, env, steps):
    """Starts a program, runs steps(process, settle) and ends the program; what steps gave."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def settle(since):
            took = screen.settle(process.pid, since)
            if took is None:
                raise Failed(f"{os.path.basename(command[0])}: the screen did not settle")
            return took
        return steps(process, settle, settle(start))
    finally:
        end(process)


def click_and_settle(screen, settle, at):
    since = time.monotonic()
    screen.click(*at)
    return settle(since)


def quorlane_run(screen, command, env, relists=0):
    """start, first item, PSS and VmHWM after it, then the PSS after each relist."""
    def steps(process, settle, start):
        item = click_and_settle(screen, settle, QUORLANE_FIRST_ROW)
        pss, hwm = memory(process.pid)
        after = []
        for n in range(relists):
            since = time.monotonic()
            if n % 4 < 2:  # 7 days, then 1 year again
                screen.click(*QUORLANE_TIME_WINDOW)
                time.sleep(0.3)  # the popup
                screen.xdotool("key", "Up" if n % 4 == 0 else "Down", "Return")
            else:
                screen.click(*QUORLANE_SEARCH)
                screen.xdotool("key", "ctrl+a", "BackSpace")
                if n % 4 == 2:
                    screen.xdotool("type", SEARCHED)
                screen.xdotool("key", "Return")
            settle(since)
            after.append(memory(process.pid)[0])
        return start, item, pss, hwm, after
    return session(screen, command, env, steps)


def peer_run(screen, command, env, node, first_row):
    """start to a filled list (start, then the all-items node), first item, PSS and VmHWM."""
    def steps(process, settle, start):
        listed = click_and_settle(screen, settle, node)
        item = click_and_settle(screen, settle, first_row)
        pss, hwm = memory(process.pid)
        return start + listed, item, pss, hwm, []
    return session(screen, command, env, steps)


def measure(build_cli, quorlane, runs, work, base_env, list_floor=None):
    """The figures by name: medians of (start, first item, PSS, VmHWM, PSS after relists)."""
    screen = Screen(peer_stores.WIDTH, peer_stores.HEIGHT)
    try:
        now = time.time()
        env = base_env
        programs = {}
        for size in (SMALL, LARGE):
            folder = os.path.join(work, f"quorlane-{size}")
            os.makedirs(folder)
            data = peer_stores.quorlane_store(build_cli, folder, size, now, env)
            qenv = dict(peer_stores.peer_env(env, folder), DISPLAY=screen.display)
            programs[f"Quorlane/{size}"] = (lambda c=[quorlane, "--data-dir", data], e=qenv, r=RELISTS * (size == LARGE):
                                            quorlane_run(screen, c, e, r))
            if size == LARGE and list_floor:
                programs["floor"] = data
        for name, (profile, node, first_row) in PEERS.items():
            if shutil.which(profile.__name__.split("_")[0]) is None:
                continue
            command, penv, _ = profile(os.path.join(work, name.replace(" ", "")), SMALL, now, screen.display, env)
            programs[name] = lambda c=command, e=penv, n=node, f=first_row: peer_run(screen, c, e, n, f)
        data_large = programs.pop("floor", None)
        results = {name: [] for name in programs}
        for round_ in range(runs):
            names = list(programs)
            shift = round_ % len(names)
            for name in names[shift:] + names[:shift]:
                results[name].append(programs[name]())
        figures = {}
        for name, found in results.items():
            figures[name] = [statistics.median(run[i] for run in found) for i in range(4)]
            figures[name].append([statistics.median(run[4][n] for run in found) for n in range(len(found[0][4]))])
        if data_large and list_floor:
            figures["floor"] = list_floor(data_large)
        return figures
    finally:
        screen.stop()


def rows(ctx):
    """The desktop rows of the harness."""
    from harness import Row, NotMeasured, measure_process, median  # noqa: E402  (the harness runs this)
    quorlane, cli = ctx.program("desktop"), ctx.program("cli")
    floor_program = ctx.program("list_select")

    def list_floor(data):
        copy = peer_stores.standard_copy(os.path.join(data, "webhtml.ncx"), os.path.join(ctx.work, "floor.db"))
        args = [floor_program, copy, "0000"]
        measure_process(args, ctx.env)
        times = [measure_process(args, ctx.env)[0] for _ in range(ctx.runs)]
        os.remove(copy)
        return median(times)

    work = ctx.folder("desktop")
    try:
        figures = measure(cli, quorlane, ctx.runs, work, ctx.env, list_floor)
    except (Failed, RuntimeError) as reason:
        raise NotMeasured(str(reason))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    small, large = figures[f"Quorlane/{SMALL}"], figures[f"Quorlane/{LARGE}"]
    peers = {name: figures[name] for name in PEERS if name in figures}
    found = []
    note = "; ".join(f"{n} {p[0]:.2f} s, {p[2]:.0f} MiB PSS" for n, p in peers.items())
    if peers:
        fast = min(peers, key=lambda n: peers[n][0])
        found.append(Row(f"desktop start to a drawn, filled list of {SMALL:,} items vs {fast} (the faster peer; "
                         f"ours {small[2]:.0f} MiB PSS after the first item)", small[0], peers[fast][0],
                         small[0] / peers[fast][0], "at most 0.3x", small[0] / peers[fast][0] <= 0.3, "s", note))
        quick = min(peers, key=lambda n: peers[n][1])
        found.append(Row(f"first item read: click on the first row until its page is drawn, {SMALL:,} items, vs "
                         f"{quick}", small[1], peers[quick][1], small[1] / peers[quick][1], "at most 1.0x",
                         small[1] <= peers[quick][1], "s",
                         "; ".join(f"{n} {p[1]:.3f} s" for n, p in peers.items())))
        light = min(peers, key=lambda n: peers[n][2])
        found.append(Row(f"memory of the process tree after the first item, PSS, vs {light}", small[2],
                         peers[light][2], small[2] / peers[light][2], "at most 0.85x",
                         small[2] / peers[light][2] <= 0.85, "MiB",
                         f"VmHWM sums: ours {small[3]:.0f}, " +
                         ", ".join(f"{n} {p[3]:.0f}, PSS {p[2]:.0f}" for n, p in peers.items())))
    found.append(Row(f"desktop start with {LARGE:,} items, time to a filled list vs ours with {SMALL:,}", large[0],
                     small[0], large[0] / small[0], "at most 3x", large[0] / small[0] <= 3, "s"))
    found.append(Row(f"the same, PSS of the process tree after the first item (VmHWM sum {large[3]:.0f} MiB)",
                     large[2], None, None, "at most 150 MiB", large[2] <= 150, "MiB"))
    after = large[4]
    if after:
        growth = after[-1] - after[0]
        found.append(Row(f"memory after time-window changes and title searches at {LARGE:,} items, PSS after "
                         f"{len(after)} relists", after[-1], None, None, "at most 150 MiB, no growth",
                         after[-1] <= 150 and growth <= 0.05 * after[0], "MiB",
                         f"after the first {after[0]:.0f} MiB, growth {growth:+.0f} MiB"))
    if "floor" in figures:
        floor = figures["floor"]
        found.append(Row(f"desktop fill of {LARGE:,} items vs the engine stepping the same rows "
                         "(bench/cli/list_select)", large[0], floor, large[0] / floor, "at most 2.0x",
                         large[0] / floor <= 2.0, "s"))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("quorlane")
    parser.add_argument("cli")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="quorlane-ui-bench-") as work:
        env = {k: v for k, v in os.environ.items() if k != "QUORLANE_DATA_DIR"}
        try:
            figures = measure(args.cli, args.quorlane, args.runs, work, env)
        except (Failed, RuntimeError) as reason:
            print(f"not measured: {reason}")
            return 1
    for name, (start, item, pss, hwm, after) in figures.items():
        relisted = f", after {len(after)} relists {after[-1]:.0f} MiB" if after else ""
        print(f"{name:20} start {start:6.2f} s   first item {item:6.3f} s   PSS {pss:6.0f} MiB (VmHWM sum {hwm:.0f})"
              f"{relisted}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
