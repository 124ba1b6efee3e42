#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The second refresh of 100 unchanged local channels, by quorlane-cli and by Newsboat.

One HTTP server on 127.0.0.1 serves the same GB2312 feeds to both and honours conditional
requests (ETag and Last-Modified). Each program refreshes once into a fresh store of its own;
then its second refresh is measured: the bytes the server sent it (status lines, headers and
bodies) and the user and system CPU seconds of its process, both per channel.

usage: second_refresh_vs_newsboat.py QUORLANE_CLI [--channels N] [--items N]
"""

import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from feed_server import FeedServer  # noqa: E402
from refresh_vs_newsboat import newsboat_reloader, quorlane_subscribe, run_measured, setup  # noqa: E402


def is_quorlane(agent):
    return agent == "Quorlane"


def is_newsboat(agent):
    return agent != "Quorlane"


def quorlane(program, urls, folder, env, threads, server):
    data = os.path.join(folder, "quorlane")
    code, _, err, _, _ = run_measured([program, "--data-dir", data, "settings", "ThreadNumber", str(threads)], env)
    if code != 0:
        sys.exit(f"quorlane-cli settings failed: {err}")
    quorlane_subscribe(program, urls, folder, env)
    results = []
    for _ in range(2):
        code, out, err, cpu, _ = run_measured([program, "--data-dir", data, "refresh"], env)
        match = re.search(r"(\d+) new items stored", out)
        if code != 0 or not match:
            sys.exit(f"quorlane-cli refresh failed ({code}): {out} {err[-500:]}")
        results.append((int(match.group(1)), cpu, server.take_sent(is_quorlane)))
    return results


def newsboat(program, urls, folder, env, threads, server):
    reload, _ = newsboat_reloader(program, urls, folder, env, threads)
    results = []
    for _ in range(2):
        cpu, _ = reload()
        results.append((None, cpu, server.take_sent(is_newsboat)))
    return results


def main():
    options, newsboat_program, now, bodies, env = setup()
    server = FeedServer(bodies, validators=True, modified=now - 3600)
    try:
        urls = [server.url(path) for path in bodies]
        with tempfile.TemporaryDirectory(prefix="quorlane-second-refresh-bench-") as folder:
            results = {
                "quorlane-cli": quorlane(options.quorlane_cli, urls, folder, env, options.threads, server),
                "newsboat": newsboat(newsboat_program, urls, folder, env, options.threads, server),
            }
    finally:
        server.stop()

    n = options.channels
    print(f"{n} unchanged channels x {options.items} items, {options.threads} workers each, "
          f"feeds of {len(next(iter(bodies.values())))} bytes")
    print(f"{'program':<14}{'refresh':>8}{'bytes/channel':>15}{'cpu ms/channel':>16}")
    for name, runs in results.items():
        for number, (_, cpu, sent) in enumerate(runs, 1):
            print(f"{name:<14}{number:>8}{sent / n:>15.0f}{cpu / n * 1e3:>16.3f}")
    ours, theirs = results["quorlane-cli"][1], results["newsboat"][1]
    ratio = ours[1] / theirs[1] if theirs[1] else float("inf")
    print(f"second refresh: quorlane-cli CPU per channel is {ratio:.2f} x Newsboat's (target: at most 0.5)")
    first_stored = results["quorlane-cli"][0][0]
    if first_stored != n * options.items or ours[0] != 0:
        sys.exit(f"quorlane-cli stored {first_stored} then {ours[0]} items, not {n * options.items} then 0")
    if ours[2] > n * 1024:
        sys.exit("the second refresh downloaded the feeds again")


if __name__ == "__main__":
    main()
