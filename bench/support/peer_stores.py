# SPDX-License-Identifier: GPL-3.0-or-later
"""The same channels and items in Quorlane's store and in RSS Guard's and QuiteRSS's own databases.

Each peer is started once on a private profile (HOME and its data folder under the profile), so
that it makes its database and settings itself; then it is stopped, and the channels and items
are inserted into the tables it made, in the form it gives to items it fetches itself (found by
letting each fetch a local feed once). Every program gets the same window: WIDTH x HEIGHT at the
screen's origin, through its own settings.

usage of the profiles: command, env = rssguard_profile(...); the desktop benchmarks start them.
"""

import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from refresh_vs_newsboat import quorlane_subscribe  # noqa: E402
from screen import end  # noqa: E402

WIDTH, HEIGHT = 1024, 720
CHANNELS = 100
SPAN_SECONDS = 31_000_000  # every item stands within the one-year window
TOPICS = ("城市建设取得新进展", "交通发展情况通报", "科技创新成果发布", "教育改革稳步推进", "医疗服务更加便民",
          "文化活动丰富多彩", "农业生产形势良好", "环境保护力度加大", "体育赛事精彩纷呈", "对外交流不断深化")
SEARCH_WORD = "科技创新"  # in the titles of one item in ten
DESCRIPTION = "本市举行新闻发布会，介绍城市建设与交通发展情况。记者从会上获悉，今年以来各项工作进展顺利。"
START_LIMIT_SECONDS = 60


def channel_url(c):
    return f"http://127.0.0.1:9/c{c}.xml"  # never fetched: port 9 refuses


def items(count, now):
    """(channel, title, link, publication seconds) of every item, newest first."""
    step = SPAN_SECONDS / count
    for i in range(count):
        c = i % CHANNELS
        yield c, f"频道 {c} 第 {i} 条：{TOPICS[i % len(TOPICS)]}", f"http://127.0.0.1:9/news/{c}/{i}.htm", \
            int(now - 60 - i * step)


def quorlane_store(cli, folder, count, now, env):
    """A data folder of CHANNELS channels and count items, all unread, listed in the one-year window."""
    data = quorlane_subscribe(cli, [channel_url(c) for c in range(CHANNELS)], folder, env)
    for name, value in (("SelectTimeType", 4), ("Left", 0), ("Top", 0), ("Width", WIDTH), ("Height", HEIGHT)):
        subprocess.run([cli, "--data-dir", data, "settings", name, str(value)], check=True, env=env,
                       stdout=subprocess.DEVNULL)
    news = os.path.join(data, "webhtml.ncx")
    if not os.path.exists(news):
        subprocess.run([cli, "--data-dir", data, "list"], env=env, capture_output=True)
    description = DESCRIPTION.encode("gb18030")
    rows = ((title.encode("gb18030"), link, time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(seconds)),
             channel_url(c), description) for c, title, link, seconds in items(count, now))
    with standard_header(news) as db:
        db.executemany("insert into news_cont (title, url, pubtime, source, content, readflag) "
                       "values (cast(? as text), ?, ?, ?, cast(? as text), 'N')", rows)
        db.commit()
    return data


class standard_header:
    """Our database file opened by the system SQLite: its header is the engine's own while open."""

    def __init__(self, path):
        self.path = path

    def __enter__(self):
        with open(self.path, "r+b") as f:
            self.header = f.read(16)
            f.seek(0)
            f.write(b"SQLite format 3\0")
        self.db = sqlite3.connect(self.path)
        return self.db

    def __exit__(self, *exc):
        self.db.close()
        with open(self.path, "r+b") as f:
            f.write(self.header)


def standard_copy(news, path):
    """A copy of our database file with the engine's own header, for the system library's programs."""
    shutil.copyfile(news, path)
    with open(path, "r+b") as f:
        f.write(b"SQLite format 3\0")
    return path


def peer_env(base, profile):
    home = os.path.join(profile, "home")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(base, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu")
    if os.geteuid() == 0:  # Qt WebEngine (ours and RSS Guard's) starts as root only without its sandbox
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return env


def first_start(command, env, ready):
    """Starts a peer on its fresh profile until ready() holds (its database and settings made)."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + START_LIMIT_SECONDS
        while not ready():
            if time.monotonic() > deadline or process.poll() is not None:
                raise RuntimeError(f"{command[0]} made no profile")
            time.sleep(0.2)
        time.sleep(1)  # the rest of its first writes
    finally:
        end(process)


def has_table(path, table):
    if not os.path.exists(path):
        return False
    try:
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=0.1) as db:
            return db.execute("select 1 from sqlite_master where name = ?", (table,)).fetchone() is not None
    except sqlite3.Error:
        return False


def rssguard_profile(profile, count, now, display, base_env):
    """RSS Guard's command, environment and database, with one RSS account of CHANNELS feeds."""
    env = dict(peer_env(base_env, profile), DISPLAY=display)
    data = os.path.join(profile, "rssguard")
    database = os.path.join(data, "database", "database.db")
    config = os.path.join(data, "config", "config.ini")
    command = ["rssguard", "-d", data]

    def ready():
        if not (has_table(database, "Messages") and os.path.exists(config)):
            return False
        with open(config, encoding="utf-8", errors="replace") as f:
            return "first_run=false" in f.read()

    first_start(command, env, ready)
    with sqlite3.connect(database) as db:
        # What its account wizard makes for a standard RSS account, without the example feeds.
        for table in ("Messages", "Feeds", "Categories", "Accounts"):
            db.execute(f"delete from {table}")
        db.execute("insert into Accounts (id, type, proxy_type, proxy_port) values (1, 'std-rss', 0, 0)")
        custom = ('{"encoding": "UTF-8", "password": "", "post_process": "", "protected": false, '
                  '"source_type": 0, "type": 1, "username": ""}')
        db.executemany("insert into Feeds (id, title, description, date_created, category, source, update_type, "
                       "update_interval, account_id, custom_id, custom_data) "
                       "values (?, ?, '', ?, -1, ?, 1, 15, 1, ?, ?)",
                       ((c + 1, f"频道 {c}", int(now * 1000), channel_url(c), str(c + 1), custom)
                        for c in range(CHANNELS)))
        db.executemany("insert into Messages (id, is_read, is_important, is_deleted, is_pdeleted, feed, title, url, "
                       "author, date_created, contents, enclosures, score, account_id, custom_id, custom_hash) "
                       "values (?, 0, 0, 0, 0, ?, ?, ?, '', ?, ?, '', 0.0, 1, ?, '')",
                       ((i + 1, str(c + 1), title, link, seconds * 1000, DESCRIPTION, str(i + 1))
                        for i, (c, title, link, seconds) in enumerate(items(count, now))))
        db.commit()
    settings = {"window_position": "@Point(0 0)", "window_size": f"@Size({WIDTH} {HEIGHT})",
                "window_is_maximized": "false", "start_in_fullscreen": "false"}
    set_ini(config, "gui", settings)
    return command, env, database


def quiterss_profile(profile, count, now, display, base_env):
    """QuiteRSS's command, environment and database, with CHANNELS feeds."""
    env = dict(peer_env(base_env, profile), DISPLAY=display)
    database = os.path.join(env["XDG_DATA_HOME"], "QuiteRss", "QuiteRss", "feeds.db")
    config = os.path.join(env["XDG_CONFIG_HOME"], "QuiteRss", "QuiteRss.ini")
    command = ["quiterss"]
    first_start(command, env, lambda: has_table(database, "news") and os.path.exists(config))
    per_channel = [count // CHANNELS + (1 if c < count % CHANNELS else 0) for c in range(CHANNELS)]
    with sqlite3.connect(database) as db:
        db.execute("delete from news")
        db.execute("delete from feeds")
        # The counts it keeps in the feed rows are those it writes after fetching a feed itself.
        db.executemany("insert into feeds (id, text, title, description, xmlUrl, htmlUrl, unread, newCount, "
                       "undeleteCount, rowToParent, displayEmbeddedImages, created, f_Expanded) "
                       "values (?, ?, ?, '', ?, 'http://127.0.0.1', ?, 0, ?, ?, 1, ?, 1)",
                       ((c + 1, f"频道 {c}", f"频道 {c}", channel_url(c), per_channel[c], per_channel[c], c,
                         time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(now))) for c in range(CHANNELS)))
        received = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(now))
        db.executemany("insert into news (id, feedId, guid, guidislink, description, title, published, received, "
                       "new, read, starred, deleted, link_href, feedParentId) "
                       "values (?, ?, '', 'true', ?, ?, ?, ?, 0, 0, 0, 0, ?, 0)",
                       ((i + 1, c + 1, DESCRIPTION, title, time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(seconds)),
                         received, link) for i, (c, title, link, seconds) in enumerate(items(count, now))))
        db.commit()
    set_ini(config, "General", {"GeometryState": qt_geometry(WIDTH, HEIGHT)})
    # Its splash screen and tray icon are its defaults and stay; no feed is reopened at start.
    return command, env, database


def qt_geometry(width, height):
    """QWidget::saveGeometry() of a window at the origin, as QSettings writes it in an ini file."""
    rect = (0, 0, width - 1, height - 1)
    data = struct.pack(">IHH4i4iibbi4i", 0x1D9D0CB, 3, 0, *rect, *rect, 0, 0, 0, width, *rect)
    return "@ByteArray(" + "".join(f"\\x{b:x}" for b in data) + ")"


def set_ini(path, section, values):
    """Sets keys of one section of a QSettings ini file, keeping the rest as the program wrote it."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    header = f"[{section}]"
    if header not in lines:
        lines += ["", header]
    start = lines.index(header) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("[")), len(lines))
    kept = [line for line in lines[start:end] if line.split("=", 1)[0] not in values and line.strip()]
    lines[start:end] = kept + [f"{key}={value}" for key, value in values.items()] + [""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
