# SPDX-License-Identifier: GPL-3.0-or-later
"""Our full-text search beside RSS Guard's and QuiteRSS's article search, over the same items.

Each program's own store holds the same 1,000,000 items (bench/support/peer_stores.py). Ours:
`quorlane-cli search WORD --window 4`, the whole process, after one `reindex` that is not timed.
The peers search their message table in their database with LIKE when a word is typed into their
search box; that query is run here by the sqlite3 shell on their own database file, the whole
process: every matching unhidden item of the title or text, newest first.
"""

import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import peer_stores  # noqa: E402
from screen import Screen  # noqa: E402

ITEMS = 1_000_000
PEER_QUERIES = {
    "RSS Guard": (peer_stores.rssguard_profile,
                  "select id, title, date_created from Messages where is_deleted = 0 and is_pdeleted = 0 and "
                  "(title like '%{w}%' or contents like '%{w}%') order by date_created desc;"),
    "QuiteRSS": (peer_stores.quiterss_profile,
                 "select id, title, published from news where deleted = 0 and "
                 "(title like '%{w}%' or description like '%{w}%') order by published desc;"),
}


def rows(ctx):
    from harness import NotMeasured, Row, alternate, measure_process, median  # noqa: E402  (the harness runs this)
    cli = ctx.program("cli")
    sqlite = shutil.which("sqlite3")
    if sqlite is None:
        raise NotMeasured("the sqlite3 shell is not installed")
    work = ctx.folder("search")
    now = time.time()
    word = peer_stores.SEARCH_WORD
    try:
        data = peer_stores.quorlane_store(cli, work, ITEMS, now, ctx.env)
        subprocess.run([cli, "--data-dir", data, "reindex"], check=True, env=ctx.env, capture_output=True)
        ours = [cli, "--data-dir", data, "search", word, "--window", "4"]
        found = subprocess.run(ours, capture_output=True, env=ctx.env).stdout.count(b"\n")
        peers = {}
        screen = Screen(peer_stores.WIDTH, peer_stores.HEIGHT)  # each peer makes its database on its first start
        try:
            for name, (profile, query) in PEER_QUERIES.items():
                if shutil.which(profile.__name__.split("_")[0]) is None:
                    continue
                _, _, database = profile(os.path.join(work, name.replace(" ", "")), ITEMS, now, screen.display,
                                         ctx.env)
                peers[name] = [sqlite, "-readonly", database, query.format(w=word)]
        finally:
            screen.stop()
        if not peers:
            raise NotMeasured("neither RSS Guard nor QuiteRSS is installed")
        times = {}
        for name, args in peers.items():
            o, p = alternate(ctx, lambda: measure_process(ours, ctx.env), lambda a=args: measure_process(a, ctx.env))
            times[name] = (median([r[0] for r in o]), median([r[0] for r in p]))
        fast = min(times, key=lambda n: times[n][1])
        o, p = times[fast]
        note = f"ours lists {found} rows; " + "; ".join(f"{n} {t[1]:.3g} s (ours {t[0]:.3g} s)" for n, t in times.items())
        return [Row(f"search of a four-character word over {ITEMS:,} items vs {fast}'s search (the faster peer), "
                    "whole operation", o, p, o / p, "at most 0.1x", o / p <= 0.1, "s", note)]
    except (subprocess.CalledProcessError, RuntimeError) as reason:
        raise NotMeasured(str(reason))
    finally:
        shutil.rmtree(work, ignore_errors=True)
