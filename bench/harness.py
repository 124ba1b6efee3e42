#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every performance figure of Quorlane beside its peer's, from one run, and docs/performance.md.

For each figure the harness runs our program and the peer's in turn (alternating which goes
first), takes the median of the runs, and prints ours, the peer's, their ratio and the target.
The layer benchmarks stay where they are (bench/<layer>); the harness runs them by command line
and reads their JSON output. A figure whose program or benchmark is not built says "not
measured" and why; the table of PROGRAMS below is where one is wired in.

usage: harness.py BUILD_DIR [--runs N] [--output FILE] [--only NAME ...]
"""

import argparse
import json
import os
import platform
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "support"))
sys.path.insert(0, os.path.join(HERE, "cli"))
sys.path.insert(0, os.path.join(HERE, "ui"))
# The row modules import this one by name: they get this very module, run as the program.
sys.modules.setdefault("harness", sys.modules[__name__])
import search_vs_peers  # noqa: E402
from search import search_rows  # noqa: E402
from core import marks  # noqa: E402
import startup_vs_peers  # noqa: E402
from feed_server import FeedServer  # noqa: E402
from peer_stores import standard_copy, standard_header  # noqa: E402
from refresh_vs_newsboat import feed, newsboat_reloader, quorlane_subscribe, run_measured  # noqa: E402

# The programs and benchmarks each figure needs, relative to the build folder. A benchmark is
# (folder of Google Benchmark programs, regular expression of the benchmark's full name).
PROGRAMS = {
    "cli": "src/cli/quorlane-cli",
    "desktop": "src/ui/quorlane",
    # Writes the generated feed of FILE [MEGABYTES] that both sides of `inspect` read.
    "feed_write": "bench/feeds/feed_write",
    # Reads an RSS file and hands every item's fields to a callback, as our readers do.
    "expat_extractor": "bench/feeds/feed_extract_expat",
    # The same in plain C, buffers reused from item to item.
    "lean_extractor": "bench/feeds/feed_extract_lean",
    # The select of `list` stepped and printed by the system SQLite: FILE CUTOFF.
    "list_select": "bench/cli/list_select",
    # Our readers and the expat extractor in one process: `name value` lines of medians.
    "items": "bench/feeds/feed_items_vs_expat",
    "store_cpu": ("bench/store", r"BM_StoreCpuPerItem/(\d+)(/\S+)?"),
    # The full-text route of a refresh over pages served to it: FEED_URL OUTPUT_FILE.
    "fulltext_pages": "bench/newsproc/fulltext_pages",
    "filter_time": ("bench/newsproc", r"BM_FilterBoilerplate"),
}

# Where `npm install @mozilla/readability@0.6.0 jsdom@26.1.0` put the yardstick of the extraction
# figure (never committed); QUORLANE_READABILITY_DIR overrides it.
READABILITY_DIR = os.environ.get("QUORLANE_READABILITY_DIR",
                                 os.path.join(os.path.dirname(HERE), "build", "readability"))

CHANNELS = 100
REFRESH_ITEMS = 50
LIST_SIZES = (100_000, 1_000_000)
LIST_SPAN_SECONDS = 31_000_000  # every list size fits the one-year window
FEED_MEGABYTES = 20
TIME = "/usr/bin/time"


class NotMeasured(Exception):
    """A figure that cannot be taken in this build, with the reason."""


class Row:
    def __init__(self, figure, ours, peer, ratio, target, met, unit, note=""):
        self.figure, self.ours, self.peer, self.ratio = figure, ours, peer, ratio
        self.target, self.met, self.unit, self.note = target, met, unit, note


def median(values):
    return statistics.median(values)


def fmt(value, unit=""):
    if value is None:
        return "-"
    text = f"{value:.3g}" if abs(value) < 1000 else f"{value:,.0f}"
    return f"{text} {unit}".strip()


class Context:
    def __init__(self, build, runs, work, list_sizes=LIST_SIZES):
        self.build, self.runs, self.work, self.list_sizes = build, runs, work, list_sizes
        self.env = {k: v for k, v in os.environ.items() if k != "QUORLANE_DATA_DIR"}
        self._benchmarks = {}

    def program(self, key):
        path = os.path.join(self.build, PROGRAMS[key])
        if not os.access(path, os.X_OK):
            raise NotMeasured(f"{PROGRAMS[key]} is not built")
        return path

    def folder(self, name):
        path = tempfile.mkdtemp(prefix=name + "-", dir=self.work)
        return path

    def benchmark(self, key):
        """The program of a benchmark and the benchmark's full name."""
        folder, pattern = PROGRAMS[key]
        directory = os.path.join(self.build, folder)
        programs = sorted(os.path.join(directory, f) for f in os.listdir(directory)) if os.path.isdir(directory) else []
        for program in programs:
            if not (os.path.isfile(program) and os.access(program, os.X_OK)):
                continue
            if program not in self._benchmarks:
                listed = subprocess.run([program, "--benchmark_list_tests"], capture_output=True, text=True)
                self._benchmarks[program] = listed.stdout.split() if listed.returncode == 0 else []
            names = [n for n in self._benchmarks[program] if re.fullmatch(pattern, n)]
            if names:
                return program, names
        raise NotMeasured(f"no benchmark {pattern} in {folder}")

    def run_benchmarks(self, program, names):
        """Medians over self.runs repetitions, run interleaved: name -> (real time in its unit, counters)."""
        pattern = "^(" + "|".join(re.escape(n) for n in names) + ")$"
        args = [program, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={self.runs}",
                "--benchmark_enable_random_interleaving=true", "--benchmark_format=json"]
        done = subprocess.run(args, capture_output=True, text=True, env=self.env)
        if done.returncode != 0:
            raise NotMeasured(f"{os.path.basename(program)} failed: {done.stderr[-300:]}")
        results = {}
        # One repetition has no aggregates: its own run is the median.
        for entry in json.loads(done.stdout)["benchmarks"]:
            if entry.get("aggregate_name") == "median":
                results[entry["run_name"]] = entry
            elif entry.get("run_type") == "iteration":
                results.setdefault(entry["run_name"], entry)
        return results


def alternate(ctx, ours, peer):
    """Runs ours() and peer() ctx.runs times each, alternating which goes first; their results."""
    a, b = [], []
    for i in range(ctx.runs):
        if i % 2 == 0:
            a.append(ours())
            b.append(peer())
        else:
            b.append(peer())
            a.append(ours())
    return a, b


def measure_process(args, env, cwd=None):
    """Wall seconds, CPU seconds and peak resident KiB of a program run to its end, output discarded.

    GNU time starts the program and reports its peak: a program started from this process itself
    would carry the interpreter's own peak, which the kernel keeps across exec.
    """
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report, open(os.devnull, "rb") as stdin, \
            open(os.devnull, "wb") as sink:
        start = time.monotonic()
        done = subprocess.run([TIME, "-q", "-f", "%U %S %M", "-o", report.name, *args], stdin=stdin, stdout=sink,
                              stderr=subprocess.PIPE, env=env, cwd=cwd)
        wall = time.monotonic() - start
        if done.returncode != 0:
            raise NotMeasured(f"{os.path.basename(args[0])} {' '.join(args[1:3])} failed: "
                              f"{done.stderr.decode(errors='replace')[-300:]}")
        user, system, peak = report.read().split()[-3:]
    return wall, float(user) + float(system), int(peak)


# --- inspect of a 20 MB feed and the in-process item reading, beside an expat item extractor ---

def inspect_vs_expat(ctx):
    cli, extractor, lean = ctx.program("cli"), ctx.program("expat_extractor"), ctx.program("lean_extractor")
    folder = ctx.folder("inspect")
    path = os.path.join(folder, "big.xml")
    subprocess.run([ctx.program("feed_write"), path, str(FEED_MEGABYTES)], check=True, env=ctx.env)
    inspect = [cli, "--data-dir", os.path.join(folder, "data"), "inspect", path]
    measure_process(inspect, ctx.env)  # the data folder and the page cache, before any figure is taken
    ours, peer = alternate(ctx, lambda: measure_process(inspect, ctx.env),
                           lambda: measure_process([extractor, path], ctx.env))
    o, p = median([r[0] for r in ours]), median([r[0] for r in peer])
    o_cpu, p_cpu = median([r[1] for r in ours]), median([r[1] for r in peer])
    ours_again, floor = alternate(ctx, lambda: measure_process(inspect, ctx.env),
                                  lambda: measure_process([lean, path], ctx.env))
    o2, f = median([r[0] for r in ours_again]), median([r[0] for r in floor])
    return [Row(f"`inspect` of a {FEED_MEGABYTES} MB feed vs the expat item extractor (whole process)",
                o, p, o / p, "at most 1.0x", o / p <= 1.0, "s", f"CPU {o_cpu:.3g} s vs {p_cpu:.3g} s, "
                f"{o_cpu / p_cpu:.2f}x"),
            Row(f"`inspect` of the {FEED_MEGABYTES} MB feed vs the lean C expat extractor (title, link, description, "
                "date per item; whole process)", o2, f, o2 / f, "at most 1.0x", o2 / f <= 1.0, "s")]


def items_in_process(ctx):
    done = subprocess.run([ctx.program("items"), str(ctx.runs)], capture_output=True, text=True, env=ctx.env)
    if done.returncode != 0:
        raise NotMeasured(f"{PROGRAMS['items']} failed: {done.stderr[-300:]}")
    figures = dict(line.split() for line in done.stdout.splitlines())
    o, p = float(figures["read_rss2_items_ms"]), float(figures["expat_items_ms"])
    whole = float(figures["read_feed_document_ms"])
    return [Row(f"item reading in process vs the expat extractor ({figures['items']} items)", o, p, o / p,
                "at most 1.0x", o <= p, "ms", f"through the dispatcher {fmt(whole, 'ms')}, {whole / p:.2f}x")]


# --- refresh of 100 local channels beside Newsboat's reload ---

def refresh_runs(ctx, threads, at_once):
    cli = ctx.program("cli")
    newsboat = shutil.which("newsboat")
    if newsboat is None:
        raise NotMeasured("newsboat is not installed")
    now = time.time()
    bodies = {f"/feed-{n}.xml": feed(n, REFRESH_ITEMS, now) for n in range(CHANNELS)}
    server = FeedServer(bodies)
    try:
        urls = [server.url(path) for path in bodies]

        def ours():
            folder = ctx.folder("refresh-ours")
            data = os.path.join(folder, "quorlane")
            # ChannelsAtOnce 1 is the default, and a build without the setting can still measure it;
            # no threads at all leaves every setting at its default.
            settings = (("ThreadNumber", threads), ("ChannelsAtOnce", at_once))[: 2 if at_once > 1 else 1]
            for name, value in settings if threads else ():
                code, _, err, _, _ = run_measured([cli, "--data-dir", data, "settings", name, str(value)], ctx.env)
                if code != 0:
                    raise NotMeasured(f"quorlane-cli settings {name} {value}: {err.strip()[-200:]}")
            quorlane_subscribe(cli, urls, folder, ctx.env)
            code, out, err, cpu, wall = run_measured([cli, "--data-dir", data, "refresh"], ctx.env)
            match = re.search(r"(\d+) new items stored", out)
            if code != 0 or not match:
                raise NotMeasured(f"quorlane-cli refresh failed ({code}): {err[-300:]}")
            shutil.rmtree(folder)
            return int(match.group(1)), cpu, wall

        def peer():
            folder = ctx.folder("refresh-newsboat")
            reload, cache = newsboat_reloader(newsboat, urls, folder, ctx.env, threads)
            cpu, wall = reload()
            with sqlite3.connect(cache) as db:
                stored = db.execute("select count(*) from rss_item").fetchone()[0]
            shutil.rmtree(folder)
            return stored, cpu, wall

        return alternate(ctx, ours, peer)
    finally:
        server.stop()


def per_item(runs):
    return median([cpu / stored * 1e6 for stored, cpu, _ in runs if stored])


def refresh_cpu(ctx):
    ours, peer = refresh_runs(ctx, threads=2, at_once=1)
    o, p = per_item(ours), per_item(peer)
    expected = CHANNELS * REFRESH_ITEMS
    note = "" if all(s == expected for s, _, _ in ours) else f"quorlane-cli stored {[s for s, _, _ in ours]}"
    return [Row(f"refresh of {CHANNELS} local channels x {REFRESH_ITEMS} items, CPU per stored item vs Newsboat "
                "`-x reload` (2 workers each)", o, p, o / p, "at most 0.25x", o / p <= 0.25, "us", note)]


def refresh_defaults(ctx):
    ours, peer = refresh_runs(ctx, threads=None, at_once=1)
    o, p = median([w for _, _, w in ours]), median([w for _, _, w in peer])
    return [Row(f"quorlane-cli refresh of {CHANNELS} local channels x {REFRESH_ITEMS} items with the default settings "
                "vs Newsboat `-x reload` with its defaults, wall", o, p, o / p, "at most 0.3x", o / p <= 0.3, "s")]


def refresh_wall(ctx):
    ours, peer = refresh_runs(ctx, threads=8, at_once=8)
    o, p = median([w for _, _, w in ours]), median([w for _, _, w in peer])
    return [Row("the same, wall time with ChannelsAtOnce 8 (8 workers) vs Newsboat with 8 reload threads",
                o, p, o / p, "at most 0.3x", o / p <= 0.3, "s")]


# --- store CPU per item ---

def store_cpu(ctx):
    program, names = ctx.benchmark("store_cpu")
    results = ctx.run_benchmarks(program, names)
    rows = []
    for name in names:
        entry = results[name]
        value = entry.get("new_cpu_us_per_item")
        if value is None:
            raise NotMeasured(f"{name} reports no new_cpu_us_per_item")
        stored = int(re.fullmatch(PROGRAMS["store_cpu"][1], name).group(1))
        rows.append(Row(f"store CPU per item at {stored:,} stored items", value, None, None, "at most 40 us",
                        value <= 40, "us"))
    return rows


# --- list --window 4 beside Newsboat's print-unread on a cache of the same size ---

def our_list_folder(ctx, cli, items):
    folder = ctx.folder(f"list-ours-{items}")
    urls = [f"http://127.0.0.1:9/feed-{n}.xml" for n in range(CHANNELS)]
    data = quorlane_subscribe(cli, urls, folder, ctx.env)
    news = os.path.join(data, "webhtml.ncx")
    if not os.path.exists(news):
        subprocess.run([cli, "--data-dir", data, "list"], env=ctx.env, capture_output=True)
    # Filling is not what is measured: one statement.
    with standard_header(news) as connection:
        connection.execute(
            "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ?) "
            "insert into news_cont (title, url, pubtime, source, content, readflag) "
            "select 'Headline number ' || i, 'http://news.example.com/2026/item-' || i || '.html', "
            "strftime('%Y-%m-%d %H:%M:%S', ? - 60 - i * ?, 'unixepoch', 'localtime'), "
            "'http://127.0.0.1:9/feed-' || (i % ?) || '.xml', substr(hex(zeroblob(300)), 1, 600), 'N' from n",
            (items, int(time.time()), LIST_SPAN_SECONDS // items, CHANNELS))
        connection.commit()
    return data


def newsboat_list_cache(ctx, newsboat, items, server):
    """A Newsboat home whose cache holds items unread items of CHANNELS feeds; the print-unread command."""
    folder = ctx.folder(f"list-newsboat-{items}")
    urls = [server.url(f"/one-{n}.xml") for n in range(CHANNELS)]
    reload, cache = newsboat_reloader(newsboat, urls, folder, ctx.env, 8)
    reload()  # the cache and its feeds, made by Newsboat itself
    with sqlite3.connect(cache) as db:
        columns = [row[1] for row in db.execute("pragma table_info(rss_item)") if row[1] != "id"]
        template = db.execute(f"select {', '.join(columns)} from rss_item limit 1").fetchone()
        if template is None:
            raise NotMeasured("Newsboat stored no item to copy")
        values = []
        varied = {"guid": "'g' || i", "url": "'http://news.example.com/2026/item-' || i || '.html'",
                  "title": "'Headline number ' || i", "unread": "1", "deleted": "0",
                  "feedurl": "feeds.url",
                  "pubDate": f"{int(time.time())} - 60 - i * {LIST_SPAN_SECONDS // items}"}
        parameters = [items]
        for column, value in zip(columns, template):
            if column in varied:
                values.append(varied[column])
            else:
                values.append("?")
                parameters.append(value)
        db.execute("delete from rss_item")
        db.execute("create temp table feeds(k integer primary key, url text)")
        db.executemany("insert into feeds(k, url) values(?, ?)",
                       enumerate(row[0] for row in db.execute("select rssurl from rss_feed").fetchall()))
        feeds = db.execute("select count(*) from feeds").fetchone()[0]
        db.execute(f"with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ?) "
                   f"insert into rss_item ({', '.join(columns)}) select {', '.join(values)} "
                   f"from n join feeds on feeds.k = n.i % {feeds}", parameters)
        db.commit()
    home = os.path.join(folder, "newsboat-home")
    args = [newsboat, "-u", os.path.join(home, "urls"), "-C", os.path.join(home, "config"), "-c", cache,
            "-x", "print-unread"]
    env = dict(ctx.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local"))
    return args, env, home


def list_vs_print_unread(ctx):
    cli = ctx.program("cli")
    newsboat = shutil.which("newsboat")
    if newsboat is None:
        raise NotMeasured("newsboat is not installed")
    now = time.time()
    server = FeedServer({f"/one-{n}.xml": feed(n, 1, now) for n in range(CHANNELS)})
    rows, times = [], {}
    try:
        for items in ctx.list_sizes:
            data = our_list_folder(ctx, cli, items)
            args, env, home = newsboat_list_cache(ctx, newsboat, items, server)
            listed = subprocess.run([cli, "--data-dir", data, "list", "--window", "4"], capture_output=True,
                                    env=ctx.env).stdout.count(b"\n")
            unread = re.search(rb"\d+", subprocess.run(args, capture_output=True, env=env, cwd=home).stdout)
            if listed != items or unread is None or int(unread.group(0)) != items:
                raise NotMeasured(f"of {items} items quorlane-cli lists {listed}, Newsboat counts "
                                  f"{unread.group(0).decode() if unread else 'none'}")
            ours, peer = alternate(ctx, lambda: measure_process([cli, "--data-dir", data, "list", "--window", "4"],
                                                                ctx.env),
                                   lambda: measure_process(args, env, home))
            o_time, p_time = median([r[0] for r in ours]), median([r[0] for r in peer])
            copy = standard_copy(os.path.join(data, "webhtml.ncx"), os.path.join(os.path.dirname(data), "floor.db"))
            floor_args = [ctx.program("list_select"), copy, "0000"]
            ours_again, floor = alternate(ctx, lambda: measure_process([cli, "--data-dir", data, "list", "--window",
                                                                        "4"], ctx.env),
                                          lambda: measure_process(floor_args, ctx.env))
            o_again, f_time = median([r[0] for r in ours_again]), median([r[0] for r in floor])
            o_mem, p_mem = median([r[2] for r in ours]) / 1024, median([r[2] for r in peer]) / 1024
            times[items] = (o_time, p_time)
            label = f"{items:,}"
            rows.append(Row(f"`list --window 4` over {label} items vs `-x print-unread`, time", o_time, p_time,
                            o_time / p_time, "at most 0.3x", o_time / p_time <= 0.3, "s"))
            rows.append(Row(f"the same over {label} items, peak memory", o_mem, p_mem, o_mem / p_mem,
                            "at most 0.25x", o_mem / p_mem <= 0.25, "MiB"))
            rows.append(Row(f"`list --window 4` of {label} rows vs the same select stepped and printed by a C program "
                            "(bench/cli/list_select)", o_again, f_time, o_again / f_time, "at most 1.3x",
                            o_again / f_time <= 1.3, "s"))
            shutil.rmtree(os.path.dirname(data))
            shutil.rmtree(os.path.dirname(home))
    finally:
        server.stop()
    small, large = ctx.list_sizes[0], ctx.list_sizes[-1]
    o_growth = times[large][0] / times[small][0]
    p_growth = times[large][1] / times[small][1]
    rows.append(Row(f"list time {large:,} / {small:,} items (ours; Newsboat's)", o_growth, p_growth, None,
                    "at most 10.5 (ours)", o_growth <= 10.5, "x"))
    return rows


# --- full-text extraction beside Mozilla Readability (a section of its own) ---

def extraction(ctx):
    pages = ctx.program("fulltext_pages")
    modules = os.path.join(READABILITY_DIR, "node_modules")
    if not all(os.path.isdir(os.path.join(modules, name)) for name in ("@mozilla/readability", "jsdom")):
        raise NotMeasured(f"@mozilla/readability and jsdom are not installed in {READABILITY_DIR}")
    if shutil.which("node") is None:
        raise NotMeasured("node is not installed")
    figures = os.path.join(ctx.work, "extraction.json")
    script = os.path.join(HERE, "newsproc", "extraction_vs_readability.py")
    done = subprocess.run([sys.executable, script, pages, READABILITY_DIR, "--json", figures], capture_output=True,
                          text=True, env=ctx.env)
    if done.returncode != 0:
        raise NotMeasured(f"extraction_vs_readability.py failed: {done.stderr[-300:]}")
    with open(figures, encoding="utf-8") as f:
        found = json.load(f)
    bench, chinese = found["benchmark"], found["chinese"]
    share = 100 * bench["stored"] / bench["pages"]
    rows = [Row(f"benchmark pages whose own headline (og:title, else the first h1) passes the headline check "
                f"({bench['stored']} of {bench['pages']})", share, None, None, "at least 95%", share >= 95, "%")]
    for name, figure in (("benchmark", f"F1 on the article-extraction benchmark ({bench['pages']} pages), the page's "
                                       "own headline in the feed item"),
                         ("chinese", f"character-level F1 on the Chinese article pages ({chinese['pages']}: "
                                     f"{', '.join(sorted(chinese['ours']['pages']))})")):
        ours, peer = found[name]["ours"], found[name]["readability"]
        note = (f"precision {ours['precision']:.3f} vs {peer['precision']:.3f}, recall {ours['recall']:.3f} vs "
                f"{peer['recall']:.3f}")
        rows.append(Row(figure, ours["f1"], peer["f1"], ours["f1"] / peer["f1"], "at least Readability's",
                        ours["f1"] >= peer["f1"], "", note))
    program, names = ctx.benchmark("filter_time")
    entry = ctx.run_benchmarks(program, names)[names[0]]
    rows.append(Row("time of the filter on a 1 MB page (`BM_FilterBoilerplate` of bench/newsproc/text_tools_bench)",
                    entry["real_time"], None, None, "at most 50 ms", entry["real_time"] <= 50, "ms"))
    return rows


def extraction_section(rows, runs, started):
    """The extraction section of docs/performance.md: its table and how it is measured."""
    versions = []
    for package in ("@mozilla/readability", "jsdom"):
        try:
            with open(os.path.join(READABILITY_DIR, "node_modules", package, "package.json"), encoding="utf-8") as f:
                versions.append(f"{package} {json.load(f)['version']}")
        except OSError:
            versions.append(f"{package} not installed")
    node = subprocess.run(["node", "--version"], capture_output=True, text=True).stdout.strip() or "not installed"
    return f"""## Extraction

How much of an article the full-text route keeps, beside Mozilla Readability ({", ".join(versions)}, under
node {node} from Debian), measured on {started} from commit {source_commit()} by

    python3 bench/harness.py build/bench --only extraction --output docs/performance.md

which rewrites only this section. Each page is fetched once; the filter's time is the median of {runs} runs.

{table(rows)}

- Pages: the 181 of the public article-extraction benchmark in the shared corpus
  (`article-extraction/`), scored with its own `evaluate.py` (F1 over shingles of four words), and the
  Chinese article pages among the corpus's Readability test pages, scored with the same code on
  single characters against ground truth written from the pages (`bench/data/extraction-zh/`).
- Ours: `bench/newsproc/extraction_vs_readability.py` serves one RSS 2.0 feed and every page from
  127.0.0.1, each page with the charset of its bytes in its Content-Type; the feed item carries a
  one-line description and, as its title, the page's own headline (og:title, else the first h1, else
  the title element before its first "_"), cut at a word to the 127 bytes a stored title may have.
  `bench/newsproc/fulltext_pages` fetches the feed with the download workers and the full-text rule on
  ("RssMinLenEnable" 1, "RssMinLenValue" 256), so each page is converted to code page 936, checked
  for its headline and filtered as a refresh does it, into a fresh store. The text of a stored item is
  its content as a browser shows it, without the headline the store marks (the item's title, shown
  above it, as Readability gives its title apart from the article); a page not stored counts as empty.
- Readability reads each page as served; the text of the article it finds is rendered the same way
  (`bench/newsproc/page_text.mjs`: text outside script, style and hidden elements, a line break
  around every block).
"""


def splice_section(path, text):
    """Puts a "## " section into the report at path in place of its old one, else before "## How to run"."""
    heading = text.splitlines()[0]
    try:
        with open(path, encoding="utf-8") as f:
            report = f.read()
    except OSError:
        report = ""
    match = re.search(rf"^{re.escape(heading)}\n.*?(?=^## |\Z)", report, re.MULTILINE | re.DOTALL)
    if match:
        report = report[:match.start()] + text + "\n" + report[match.end():]
    elif "\n## How to run" in report:
        at = report.index("\n## How to run") + 1
        report = report[:at] + text + "\n" + report[at:]
    else:
        report += "\n" + text
    with open(path, "w", encoding="utf-8") as f:
        f.write(report)


def kept_section(path, heading):
    """The section of that heading in the report at path, to carry over a rewrite; None when it has none."""
    try:
        with open(path, encoding="utf-8") as f:
            match = re.search(rf"^{re.escape(heading)}\n.*?(?=^## |\Z)", f.read(), re.MULTILINE | re.DOTALL)
    except OSError:
        return None
    return match.group(0).rstrip("\n") + "\n" if match else None


FIGURES = [
    ("inspect", "`inspect` of the 20 MB feed vs the expat item extractor (whole process)", "at most 1.0x",
     inspect_vs_expat),
    ("items", "item reading in process vs the expat extractor", "at least as fast", items_in_process),
    ("refresh-cpu", "refresh of 100 local channels x 50 items, CPU per stored item vs Newsboat `-x reload`",
     "at most 0.25x", refresh_cpu),
    ("refresh-defaults", "quorlane-cli refresh of 100 local channels with the default settings vs Newsboat's defaults, "
     "wall", "at most 0.3x", refresh_defaults),
    ("refresh-wall", "the same, wall time with ChannelsAtOnce 8 vs Newsboat with 8 reload threads", "at most 0.3x",
     refresh_wall),
    ("store", "store CPU per item, at 0 and at 1,000,000 stored items", "at most 40 us at both", store_cpu),
    ("list", "`list --window 4` over 100k and 1M items vs `-x print-unread` on a cache of the same size",
     "at most 0.3x time, at most 0.25x peak memory; 1M/100k at most 10.5x", list_vs_print_unread),
    ("desktop", "desktop start, first item, memory and relists beside RSS Guard and QuiteRSS on the same items",
     "start at most 0.3x, first item at most 1.0x, memory at most 0.85x of the peers; 1M items at most 3x, "
     "150 MiB, fill at most 2.0x the engine", startup_vs_peers.rows),
    ("search", "search over 1,000,000 items vs RSS Guard's and QuiteRSS's search", "at most 0.1x",
     search_vs_peers.rows),
    ("search-index", "the full-text index of 1,000,000 items: top-100 search, CPU per item, size, `reindex`",
     "at most 50 ms, 25 us, 1.5x the text, 60 s", search_rows.rows),
    ("marks", "mark all read of 100k and 1M items, removal of 900k of 1M old items, the window during a 1M mark",
     "0.3 s and 3 s; no wait for the store of a second; no frame gap over 100 ms", marks.rows),
    ("extraction", "full-text extraction on the article-extraction benchmark and Chinese pages vs Readability",
     "F1 at least Readability's; headlines found on 95% of the pages; the filter at most 50 ms on 1 MB",
     extraction),
]

# Figures that keep a section of their own in the report, under this heading, written by its function.
SECTIONS = {"extraction": ("## Extraction", extraction_section)}


def machine():
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
        with open("/proc/meminfo") as f:
            memory = int(f.readline().split()[1]) / 1024 / 1024
    except OSError:
        memory = 0
    system = platform.platform()
    try:
        with open("/etc/os-release") as f:
            system = dict(line.rstrip().split("=", 1) for line in f if "=" in line).get("PRETTY_NAME", system).strip('"')
    except OSError:
        pass
    peers = []
    for package in ("newsboat", "rssguard", "quiterss", "libexpat1"):
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
        peers.append(f"{package} {version.stdout or 'not installed'}")
    return (f"{cpu}, {os.cpu_count()} logical cores, {memory:.0f} GiB; {system}, Linux {platform.release()}; "
            f"load average {os.getloadavg()[0]:.1f} at the start; {', '.join(peers)}")


def table(rows):
    lines = ["| figure | ours | peer | ratio | target | met |", "|---|---|---|---|---|---|"]
    for row in rows:
        if isinstance(row, Row):
            ratio = "-" if row.ratio is None else f"{row.ratio:.2f}x"
            note = f" ({row.note})" if row.note else ""
            lines.append(f"| {row.figure}{note} | {fmt(row.ours, row.unit)} | {fmt(row.peer, row.unit)} | {ratio} | "
                         f"{row.target} | {'yes' if row.met else 'no'} |")
        else:
            figure, target, reason = row
            reason = " ".join(reason.split())  # one table line, whatever a failing program printed
            lines.append(f"| {figure} | not measured: {reason} | | | {target} | |")
    return "\n".join(lines)


def source_commit():
    """The commit the measured build is made from, marked when the tree differs from it."""
    def git(*args):
        done = subprocess.run(["git", "-C", os.path.dirname(HERE), *args], capture_output=True, text=True)
        return done.stdout.strip()
    changed = git("status", "--porcelain", "--untracked-files=no", "--", "src", "bench", "CMakeLists.txt", "cmake")
    return git("log", "-1", "--format=%h") + (", with uncommitted changes" if changed else "")


def write_report(path, rows, runs, started, host, seconds, complete=True):
    kept = [section for heading, _ in SECTIONS.values() if (section := kept_section(path, heading))]
    progress = "" if complete else "\n(The run is still going; the figures after these are to come.)\n"
    text = f"""# Performance

Every figure beside its peer's, measured by `make bench` (`bench/harness.py`) in one run on
{started}, from commit {source_commit()}: each program and its peer alternately, {runs} runs
each, medians. Ratios are ours divided by the peer's; lower is better.

{table(rows)}
{progress}
Machine: {host}; load average {os.getloadavg()[0]:.1f} at the end; the harness ran on
{len(os.sched_getaffinity(0))} of its {os.cpu_count()} logical cores. Other work on the machine moves the absolute
figures more than the ratios, which come from alternating runs.

## How to run

    make bench JOBS=4                        # Release build in build/bench, then every figure
    python3 bench/harness.py build/bench --runs 5 --only list refresh-cpu   # some figures

The harness serves the feeds from `bench/support/feed_server.py` on 127.0.0.1 (one write per
answer, no Nagle delay, a listen backlog of 128) and runs Newsboat, RSS Guard and QuiteRSS
from their Debian packages on profiles of their own. The figures and what stands behind them:

- `inspect` of a {FEED_MEGABYTES} MB UTF-8 RSS feed written by `bench/feeds/feed_write`, whole
  process, against `bench/feeds/feed_extract_expat FILE`, a program that reads every item with expat,
  and against `bench/feeds/feed_extract_lean FILE`, the same in plain C: one read, one parse, each
  item's title, link, description and date collected into reused buffers, one line per item.
- Item reading in process: `bench/feeds/feed_items_vs_expat`, the RSS 2.0 reader (and the
  dispatcher's whole feed path, in the note) against the expat item extractor on the same
  generated feed in one process, rounds alternating, medians.
- Refresh: {CHANNELS} local channels of {REFRESH_ITEMS} GB2312 items, fresh stores each run;
  CPU (user and system) of the process per stored item, and wall time; "default settings" leaves
  every setting of both programs as it ships (Newsboat then reloads with one thread).
- Store: `BM_StoreCpuPerItem` of `bench/store/store_bench` (new items, committed 1,000 at a
  time, into a table of 0 and of 1,000,000 items).
- List: a data folder and a Newsboat cache of the same number of items, all within the last
  year and unread; `quorlane-cli list --window 4` and `newsboat -x print-unread`, output to
  /dev/null; wall time and peak resident memory. The floor: `bench/cli/list_select`, a C
  program that steps the same select over a copy of the same file with the system SQLite library
  and prints each row.
- Desktop: `bench/ui/startup_vs_peers.py`. RSS Guard and QuiteRSS are started once on private
  profiles to make their databases, then given the same 100 channels and items in their own
  tables (`bench/support/peer_stores.py`); every program has a 1024x720 window on a screen of that
  size (Xvfb), set in its own settings. Each step ends at the last new picture of the screen (read
  every few milliseconds, none new for 2 s, the process tree idle), and is driven by xdotool:
  start (a peer shows no items at start, so the click on its all-items node and the time until its
  list stands are added), a click on the first row until its page is drawn, then the PSS of the
  process tree (from smaps_rollup) beside the sum of its processes' VmHWM. At 1,000,000 items ours
  also makes ten relists (time window 7 days and back to 1 year, a title search and its clearing),
  PSS after each; its fill is compared with `bench/cli/list_select` over the same rows.
- Search: `bench/ui/search_vs_peers.py`, the same 1,000,000 items in each store; ours is
  `quorlane-cli search WORD --window 4` after a `reindex` (not timed), the peers' is the LIKE
  query over title and text of their own message table that their search box filters with, run
  by the sqlite3 shell on their database, newest first; whole processes.

Finished in {seconds / 60:.0f} minutes.
"""
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    for section in kept:
        splice_section(path, section)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5, help="runs of each program per figure (at least 5 for the report)")
    parser.add_argument("--output", help="write the report here (docs/performance.md)")
    parser.add_argument("--only", nargs="*", choices=[f[0] for f in FIGURES])
    parser.add_argument("--list-items", type=int, nargs=2, default=LIST_SIZES, help="the two list sizes")
    options = parser.parse_args()
    started = time.strftime("%Y-%m-%d %H:%M %Z")
    host = machine()  # its load average is the one at the start
    began = time.monotonic()
    rows = []
    sections = {}  # figure key -> its rows, written as its own section
    with tempfile.TemporaryDirectory(prefix="quorlane-harness-") as work:
        ctx = Context(os.path.abspath(options.build), options.runs, work, tuple(options.list_items))
        for key, figure, target, measure in FIGURES:
            if options.only and key not in options.only:
                continue
            print(f"== {figure}", flush=True)
            try:
                found = measure(ctx)
            except NotMeasured as reason:
                found = [(figure, target, str(reason))]
            for row in found:
                print(table([row]).splitlines()[-1], flush=True)
            if key in SECTIONS:
                sections[key] = found
                if options.output:
                    splice_section(options.output, SECTIONS[key][1](found, options.runs, started))
                continue
            rows.extend(found)
            # What is measured so far survives a run that is stopped.
            if options.output:
                write_report(options.output, rows, options.runs, started, host, time.monotonic() - began,
                             complete=False)
    print()
    print(table(rows + [row for found in sections.values() for row in found]))
    if options.output:
        # A run of section figures alone leaves the rest of the report as it stands.
        if rows:
            write_report(options.output, rows, options.runs, started, host, time.monotonic() - began)
        print(f"written to {options.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
