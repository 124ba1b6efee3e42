#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""One refresh of 100 local channels of 50 items each, by quorlane-cli and by Newsboat.

Both read the same GB2312 feeds from one HTTP server on 127.0.0.1 into fresh stores of their
own; for each the user and system CPU seconds of its process, the wall time and the items
stored are reported, and CPU seconds per stored item compared.

usage: refresh_vs_newsboat.py QUORLANE_CLI [--channels N] [--items N] [--threads N] [--channels-at-once N]
"""

import argparse
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
from email.utils import formatdate

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from feed_server import FeedServer  # noqa: E402

DESCRIPTION = "新华社北京电 今天上午，本市举行新闻发布会，介绍了今年城市建设与交通发展的主要情况。" * 3


def feed(channel, items, now):
    parts = [
        '<?xml version="1.0" encoding="gb2312"?>\n<rss version="2.0"><channel>',
        f"<title>本地频道 {channel}</title><link>http://127.0.0.1/</link><description>测试</description>",
    ]
    for i in range(items):
        parts.append(
            f"<item><title>频道 {channel} 第 {i} 条新闻：城市建设取得新进展</title>"
            f"<link>http://127.0.0.1:1/news/{channel}/{i}.htm</link>"
            f"<guid>http://127.0.0.1:1/news/{channel}/{i}.htm</guid>"
            f"<pubDate>{formatdate(now - 600 - i * 60, usegmt=True)}</pubDate>"
            f"<description>{DESCRIPTION}</description></item>\n"
        )
    parts.append("</channel></rss>")
    return "".join(parts).encode("gb2312")


def run_measured(args, env, cwd=None):
    """Runs a program to its end; returns (exit code, stdout, stderr, cpu seconds, wall seconds)."""
    start = time.monotonic()
    with open(os.devnull, "rb") as stdin:
        process = subprocess.Popen(args, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=cwd)
        out, err = process.stdout.read(), process.stderr.read()
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    wall = time.monotonic() - start
    return process.returncode, out.decode(errors="replace"), err.decode(errors="replace"), usage.ru_utime + usage.ru_stime, wall


def quorlane_subscribe(program, urls, folder, env):
    """Imports the channels into the data folder under folder; returns that data folder."""
    data = os.path.join(folder, "quorlane")
    opml = os.path.join(folder, "channels.opml")
    with open(opml, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?><opml><head><title>bench</title></head><body>\n')
        for n, url in enumerate(urls):
            f.write(f'<outline type="rss" description="频道 {n}" xmlUrl="{url}"/>\n')
        f.write("</body></opml>")
    code, out, err, _, _ = run_measured([program, "--data-dir", data, "import-opml", opml], env)
    if code != 0:
        sys.exit(f"quorlane-cli import-opml failed: {err}")
    return data


def quorlane(program, urls, folder, env):
    data = quorlane_subscribe(program, urls, folder, env)
    code, out, err, cpu, wall = run_measured([program, "--data-dir", data, "refresh"], env)
    match = re.search(r"(\d+) new items stored", out)
    if code != 0 or not match:
        sys.exit(f"quorlane-cli refresh failed ({code}): {out} {err[-500:]}")
    return int(match.group(1)), cpu, wall


def newsboat_reloader(program, urls, folder, env, threads):
    """A home of Newsboat's own under folder; returns a function that runs one reload there
    (cpu and wall seconds) and the path of its cache. threads None keeps Newsboat's default."""
    home = os.path.join(folder, "newsboat-home")
    os.makedirs(home)
    url_file = os.path.join(home, "urls")
    config = os.path.join(home, "config")
    cache = os.path.join(home, "cache.db")
    with open(url_file, "w") as f:
        f.write("".join(url + "\n" for url in urls))
    with open(config, "w") as f:
        # No threads: Newsboat's own defaults (one reload thread).
        f.write((f"reload-threads {threads}\n" if threads else "") + "show-read-feeds yes\n")
    env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local"))

    def reload():
        args = [program, "-u", url_file, "-C", config, "-c", cache, "-x", "reload"]
        code, out, err, cpu, wall = run_measured(args, env, home)
        if code != 0:
            sys.exit(f"newsboat reload failed ({code}): {out} {err[-500:]}")
        return cpu, wall

    return reload, cache


def newsboat(program, urls, folder, env, threads):
    reload, cache = newsboat_reloader(program, urls, folder, env, threads)
    cpu, wall = reload()
    with sqlite3.connect(cache) as db:
        stored = db.execute("select count(*) from rss_item").fetchone()[0]
    return stored, cpu, wall


def setup():
    """The command line, Newsboat's program, the time the feeds were made, the feeds by path and
    the environment of both programs."""
    parser = argparse.ArgumentParser()
    parser.add_argument("quorlane_cli")
    parser.add_argument("--channels", type=int, default=100)
    parser.add_argument("--items", type=int, default=50)
    parser.add_argument("--threads", type=int, default=2, help="download workers of both programs")
    parser.add_argument("--channels-at-once", type=int, default=1, help="quorlane-cli's ChannelsAtOnce")
    options = parser.parse_args()
    newsboat_program = shutil.which("newsboat")
    if newsboat_program is None:
        sys.exit("newsboat is not installed (make deps installs it)")

    now = time.time()
    bodies = {f"/feed-{n}.xml": feed(n, options.items, now) for n in range(options.channels)}
    env = {k: v for k, v in os.environ.items() if k not in ("QUORLANE_DATA_DIR",)}
    return options, newsboat_program, now, bodies, env


def main():
    options, newsboat_program, now, bodies, env = setup()
    server = FeedServer(bodies)
    try:
        urls = [server.url(path) for path in bodies]
        with tempfile.TemporaryDirectory(prefix="quorlane-refresh-bench-") as folder:
            # quorlane-cli reads its download workers from its settings.
            data = os.path.join(folder, "quorlane")
            subprocess.run([options.quorlane_cli, "--data-dir", data, "settings", "ThreadNumber", str(options.threads)],
                           check=True, env=env)
            subprocess.run([options.quorlane_cli, "--data-dir", data, "settings", "ChannelsAtOnce",
                            str(options.channels_at_once)], check=True, env=env)
            results = {
                "quorlane-cli": quorlane(options.quorlane_cli, urls, folder, env),
                "newsboat": newsboat(newsboat_program, urls, folder, env, options.threads),
            }
    finally:
        server.stop()

    expected = options.channels * options.items
    print(f"{options.channels} channels x {options.items} items ({expected} items), {options.threads} workers each, "
          f"feeds of {len(next(iter(bodies.values())))} bytes")
    print(f"{'program':<14}{'stored':>8}{'cpu s':>10}{'cpu us/item':>14}{'wall s':>9}")
    per_item = {}
    for name, (stored, cpu, wall) in results.items():
        per_item[name] = cpu / stored if stored else float("inf")
        print(f"{name:<14}{stored:>8}{cpu:>10.3f}{per_item[name] * 1e6:>14.1f}{wall:>9.2f}")
    ratio = per_item["quorlane-cli"] / per_item["newsboat"]
    print(f"quorlane-cli CPU per stored item is {ratio:.2f} x Newsboat's (target: at most 1)")
    if results["quorlane-cli"][0] != expected:
        sys.exit(f"quorlane-cli stored {results['quorlane-cli'][0]} items, not {expected}")


if __name__ == "__main__":
    main()
