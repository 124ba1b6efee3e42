#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""`quorlane-cli inspect FILE` of a generated 20 MB RSS feed against the expat item extractor.

Both are whole processes over the same file; runs alternate, and each figure is the median of
the rounds: wall seconds and CPU seconds (user + system) of each, and the ratios. One line per
figure.

usage: document_probe_vs_expat.py QUORLANE_CLI FEED_WRITE FEED_EXTRACT_EXPAT [--rounds N] [--megabytes N]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(command):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed with {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("feed_write")
    parser.add_argument("expat")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--megabytes", type=int, default=20)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        feed = os.path.join(folder, "feed.xml")
        subprocess.run([args.feed_write, feed, str(args.megabytes)], check=True)
        data = os.path.join(folder, "data")
        ours = [args.cli, "--data-dir", data, "inspect", feed]
        peer = [args.expat, feed]
        run(ours)  # the data folder and the page cache, before any figure is taken
        results = {"inspect": [], "expat": []}
        for _ in range(args.rounds):
            results["inspect"].append(run(ours))
            results["expat"].append(run(peer))
    wall = {k: statistics.median(w for w, _ in v) for k, v in results.items()}
    cpu = {k: statistics.median(c for _, c in v) for k, v in results.items()}
    print(f"inspect_wall_s {wall['inspect']:.3f}")
    print(f"expat_extractor_wall_s {wall['expat']:.3f}")
    print(f"inspect_vs_expat_wall {wall['inspect'] / wall['expat']:.2f}")
    print(f"inspect_cpu_s {cpu['inspect']:.3f}")
    print(f"expat_extractor_cpu_s {cpu['expat']:.3f}")
    print(f"inspect_vs_expat_cpu {cpu['inspect'] / cpu['expat']:.2f}")


if __name__ == "__main__":
    main()
