#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Hostile documents against quorlane-cli refresh, import-opml and inspect: entity expansion
(billion laughs) and external entities, which must be neither expanded nor fetched; elements
nested 100,000 deep in a feed, an OPML file and a portal page, which must not overflow a stack;
a feed of 200,000 items, stored whole within bounded time and memory. And two pages read as the
refresh reads them: links that name one article page fetch and store it once, and inspect judges
a page whose charset only the HTTP header gives as the refresh does."""

import html
import os
import time

from harness import (Desktop, Failure, FeedServer, NewsListOnScreen, Profile, XServer, channel_line, desktop_settings,
                     expect, rss_document, run_script, stored_count)

CASES = ("entities", "deep_nesting", "huge_feed", "links_to_one_page", "inspect_http_charset")
FAULTS = ("links_to_one_page", "inspect_http_charset")
DEPTH = 100_000
HUGE = 200_000
SECRET = "SECRET-7f3a"  # the text of the files that external entities name
PEAK_LIMIT_KB = 400 * 1024


def body_route(body, content_type):
    return lambda handler: handler.send_body(body, content_type)


def ended_itself(run, what):
    """Ended on its own with 0 or 1 (no signal, no time-out)."""
    expect(run.returncode in (0, 1), f"{what}: {run}")
    expect(run.peak_kb < PEAK_LIMIT_KB, f"{what}: peak memory {run.peak_kb} kB")


def now_in_text(seconds_ago=3600):
    """A publication time of the programs' clock (they run in UTC) as an article page writes it."""
    return time.strftime("%Y-%m-%d %H:%M", time.gmtime(time.time() - seconds_ago))


def article_page(headline, marker, declare_charset):
    """A news page the dispatcher takes as an article: its headline, a date, and main text."""
    meta = '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">' if declare_charset else ""
    paragraphs = "".join(f"<p>{marker}第{i}段：记者从有关部门获悉，今年以来全市经济运行总体平稳，"
                         f"主要指标稳中有进，市场预期持续改善，各项民生工作扎实推进。</p>" for i in range(12))
    return (f"<html><head>{meta}<title>{headline}</title></head><body><h1>{headline}</h1>"
            f"<p>发布时间：{now_in_text()}</p>{paragraphs}</body></html>").encode("utf-8")


class HostileContent:
    def __init__(self, args):
        self.args = args

    def entities(self):
        rows = []
        with FeedServer() as server:
            profile = Profile(self.args)
            secret = os.path.join(profile.root, "secret.txt")
            with open(secret, "w") as f:
                f.write(SECRET)
            server.routes["/secret.txt"] = body_route(SECRET.encode(), "text/plain")
            server.routes["/evil.dtd"] = body_route(f'<!ENTITY leak "{SECRET}">'.encode(), "application/xml-dtd")
            laughs = '<!ENTITY lol "lol">' + "".join(
                f'<!ENTITY lol{i} "{("&lol" + (str(i - 1) if i > 1 else "") + ";") * 10}">' for i in range(1, 10))
            subset = (f'{laughs}<!ENTITY xxe SYSTEM "{server.url("/secret.txt")}">'
                      f'<!ENTITY local SYSTEM "file://{secret}"><!ENTITY % remote SYSTEM "{server.url("/evil.dtd")}">'
                      f'%remote;')
            long = "正文" * 300

            def with_doctype(root, document):
                return document.replace(b"?>", f"?><!DOCTYPE {root} [{subset}]>".encode(), 1)

            # (title, link, description), the references written raw: rss_document would escape them.
            items = [(f"笑{n}&lol9;", server.url(f"/e/{n}.html"), long + "&lol9;") for n in range(3)] + \
                    [("外部&xxe;", server.url("/e/x.html"), long + "&xxe;&leak;"),
                     ("本地&local;", server.url("/e/l.html"), long + "&local;")]
            rss = rss_document("实体", []).replace(b"</channel>", "".join(
                f"<item><title>{t}</title><link>{l}</link><description>{d}</description></item>"
                for t, l, d in items).encode() + b"</channel>")
            updated = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
            atom = ('<?xml version="1.0" encoding="utf-8"?><feed xmlns="http://www.w3.org/2005/Atom"><title>原子</title>'
                    + "".join(f'<entry><title>{t}</title><link href="{l}?atom"/><id>{l}?atom</id>'
                              f'<updated>{updated}</updated><summary>{d}</summary></entry>' for t, l, d in items)
                    + "</feed>").encode()
            server.routes["/rss.xml"] = body_route(with_doctype("rss", rss), "application/rss+xml")
            server.routes["/atom.xml"] = body_route(with_doctype("feed", atom), "application/atom+xml")
            profile.subscribe([server.url("/rss.xml"), server.url("/atom.xml")], names=["rss", "atom"])
            run = profile.cli("refresh", timeout=120)
            ended_itself(run, "refresh of entity bombs")
            stored = profile.rows(profile.news_file, "SELECT title, content FROM news_cont")
            inspect = profile.cli("inspect", server.url("/rss.xml"))
            ended_itself(inspect, "inspect of an entity bomb")
            opml = os.path.join(profile.root, "bomb.opml")
            with open(opml, "wb") as f:
                f.write(with_doctype("opml", '<?xml version="1.0" encoding="utf-8"?><opml version="1.0"><body>'
                                             '<outline text="&lol9;&xxe;&local;" xmlUrl="http://127.0.0.1:9/b.xml"/>'
                                             '</body></opml>'.encode()))
            imported = profile.cli("import-opml", opml)
            ended_itself(imported, "import-opml of an entity bomb")
            names = [row[0] for row in profile.rows(profile.channels_file, "SELECT desc FROM channels")]
            expect(sorted(row[0] for row in stored) == sorted([title for title, _, _ in items] * 2),
                   f"the titles were not stored as written: {[row[0] for row in stored]}")
            expect("&lol9;&xxe;&local;" in names, f"the outline's name was not kept as written: {names}")
            texts = [text for row in stored for text in row] + names + [inspect.stdout]
            expect(not any("lollol" in text for text in texts), "an entity was expanded")
            expect(not any(SECRET in text for text in texts), "an external entity was read")
            fetched = {path: n for path, n in server.hits.items() if path in ("/secret.txt", "/evil.dtd")}
            expect(not fetched, f"external entities were fetched: {fetched}")
            rows.append(f"hostile-content: billion laughs (10^9 'lol') and external entities (http, file, a "
                        f"parameter entity) in RSS, Atom and OPML: refresh exit {run.returncode} in "
                        f"{run.seconds:.1f} s, peak {run.peak_kb} kB ({channel_line(run, 'rss')}; "
                        f"{channel_line(run, 'atom')}), {len(stored)} items stored with the references as "
                        f"written; inspect and import-opml likewise; nothing expanded, no request for the "
                        f"external entities")
            profile.close()
        return rows

    def deep_nesting(self):
        rows = []
        with FeedServer() as server:
            profile = Profile(self.args)
            long = "正文" * 300
            deep = "<d>" * DEPTH + "深" + "</d>" * DEPTH
            feed = rss_document("深", [("深之前的新闻", server.url("/n/1.html"), long, "")]).replace(
                b"</channel>", deep.encode() + b"</channel>")
            server.routes["/deep.xml"] = body_route(feed, "application/rss+xml")
            portal = (f"<html><body>{'<div>' * DEPTH}<a href=\"/n/2.html\">深层门户里的一条新闻标题</a>"
                      f"{'</div>' * DEPTH}</body></html>").encode("utf-8")
            server.routes["/deep.html"] = body_route(portal, "text/html; charset=utf-8")
            server.routes["/n/2.html"] = body_route(article_page("深层门户里的一条新闻标题", "深", True),
                                                    "text/html; charset=utf-8")
            profile.subscribe([server.url("/deep.xml"), server.url("/deep.html")], names=["feed", "portal"])
            run = profile.cli("refresh", timeout=300)
            ended_itself(run, "refresh of 100,000-deep documents")
            expect(server.url("/n/1.html") in profile.news_links(), "the item before the nesting was not stored")
            outcomes = []
            for place in (server.url("/deep.xml"), server.url("/deep.html")):
                inspect = profile.cli("inspect", place, timeout=300)
                ended_itself(inspect, f"inspect {place}")
                outcomes.append(f"{inspect.returncode} in {inspect.seconds:.1f} s")
            opml = os.path.join(profile.root, "deep.opml")
            with open(opml, "w", encoding="utf-8") as f:
                f.write('<?xml version="1.0" encoding="utf-8"?><opml version="1.0"><body>' +
                        '<outline text="组">' * DEPTH + '<outline text="最深" xmlUrl="http://127.0.0.1:9/deep.xml"/>' +
                        "</outline>" * DEPTH + "</body></opml>")
            imported = profile.cli("import-opml", opml, timeout=300)
            ended_itself(imported, "import-opml of 100,000-deep outlines")
            # Only the outermost folders become directories.
            expect(imported.stdout == "1 channels subscribed, 16 directories made\n",
                   f"import-opml of 100,000-deep outlines said {imported.stdout!r}")
            ok, findings = profile.check_store()
            expect(ok, findings)
            rows.append(f"hostile-content: elements nested {DEPTH:,} deep in a feed, a portal page and an OPML file: "
                        f"refresh exit {run.returncode} in {run.seconds:.1f} s, peak {run.peak_kb} kB (feed: "
                        f"{channel_line(run, 'feed')}; portal: {channel_line(run, 'portal')}); inspect exit "
                        f"{', '.join(outcomes)}; import-opml exit {imported.returncode} in {imported.seconds:.1f} s "
                        f"({imported.stdout.strip() or imported.stderr.strip()[-120:]}), peak {imported.peak_kb} kB")
            profile.close()
        return rows

    def huge_feed(self):
        items = "".join(f"<item><title>第{i}条</title><link>http://127.0.0.1/h/{i}.html</link>"
                        f"<description>内容{i}</description></item>" for i in range(HUGE))
        feed = f'<?xml version="1.0" encoding="utf-8"?><rss version="2.0"><channel><title>大</title>{items}' \
               f'</channel></rss>'.encode()
        with FeedServer() as server, XServer() as x:
            server.routes["/huge.xml"] = body_route(feed, "application/rss+xml")
            profile = Profile(self.args)
            profile.subscribe([server.url("/huge.xml")], names=["huge"])
            first = profile.cli("refresh", timeout=600)
            expect(first.returncode == 0, f"refresh of {HUGE:,} items: {first}")
            expect(stored_count(first) == HUGE,
                   f"stored {stored_count(first)} of {HUGE:,}: {channel_line(first, 'huge')}")
            again = profile.cli("refresh", timeout=600)
            expect(again.returncode == 0 and stored_count(again) == 0, f"refresh of the same feed again: {again}")
            listed = profile.cli("list", "--window", "4", timeout=600)
            expect(listed.returncode == 0 and len(listed.stdout.splitlines()) == HUGE, f"list: {listed.stderr}")
            ok, findings = profile.check_store()
            expect(ok, findings)
            size = (os.path.getsize(profile.news_file) + os.path.getsize(profile.channels_file)) >> 20
            profile.close()
            # The desktop program refreshes the same feed at its start, then starts again over it.
            profile = Profile(self.args)
            profile.subscribe([server.url("/huge.xml")], names=["huge"])
            profile.write_settings(desktop_settings("Automatic=1\n"))
            started = time.monotonic()
            desktop = Desktop(profile, x)
            # The feed's items go in as one transaction: while it writes, an outside reader may be
            # locked out, and is counted as having seen nothing new.
            stored, locked = 0, 0.0
            while stored < HUGE:
                desktop.expect_running(f"while storing {HUGE:,} items")
                expect(time.monotonic() - started < 300, f"the desktop program stored {stored} of {HUGE:,} items "
                                                         f"in 300 s")
                time.sleep(1)
                looked = time.monotonic()
                try:
                    stored = len(profile.news_links())
                except Failure as failure:
                    expect("locked" in str(failure), str(failure))
                    locked += time.monotonic() - looked
            stored_in = time.monotonic() - started
            refresh_peak = desktop.process.status_kb("VmHWM")
            desktop.kill()
            started = time.monotonic()
            desktop = Desktop(profile, x)
            NewsListOnScreen(x).wait_for_rows(3, 300)
            shown_in = time.monotonic() - started
            time.sleep(10)
            desktop.expect_running(f"with {HUGE:,} items listed")
            restart_peak = desktop.process.status_kb("VmHWM")
            desktop.kill()
            profile.close()
        return [f"hostile-content: one feed of {HUGE:,} items ({len(feed) >> 20} MB), quorlane-cli: the first refresh "
                f"stored all in {first.seconds:.0f} s, peak {first.peak_kb} kB; the next found none new in "
                f"{again.seconds:.0f} s, peak {again.peak_kb} kB; list of all in {listed.seconds:.1f} s, peak "
                f"{listed.peak_kb} kB; store {size} MB",
                f"hostile-content: the same feed, desktop program: stored all within {stored_in:.0f} s of its start "
                f"(an outside reader locked out for {locked:.0f} s of it), peak {refresh_peak} kB; started again over them, the list showed within {shown_in:.1f} s, peak "
                f"{restart_peak} kB"]

    def links_to_one_page(self):
        """art.html, art.html#a, art.html#b and x/../art.html name one page: fetched once, stored once."""
        headline = "同一篇文章的四个链接标题"
        links = ("art.html", "art.html#a", "art.html#b", "x/../art.html")
        with FeedServer() as server:
            profile = Profile(self.args)
            portal = "<html><body>" + "".join(f'<p><a href="{html.escape(link)}">{headline}</a></p>'
                                              for link in links) + "</body></html>"
            server.routes["/p/home.html"] = body_route(portal.encode("utf-8"), "text/html; charset=utf-8")
            page = article_page(headline, "同页", True)
            for path in ("/p/art.html", "/p/x/../art.html"):
                server.routes[path] = body_route(page, "text/html; charset=utf-8")
            profile.subscribe([server.url("/p/home.html")], names=["portal"])
            run = profile.cli("refresh")
            ended_itself(run, "refresh of the portal")
            requests = sum(n for path, n in server.hits.items() if path.endswith("art.html"))
            stored = profile.rows(profile.news_file, "SELECT url FROM news_cont")
            profile.close()
        expect(stored, f"the article was not stored: {channel_line(run, 'portal')}")
        expect(requests == 1 and len(stored) == 1,
               f"{len(links)} links to one page: {requests} requests, {len(stored)} stored copies "
               f"({', '.join(row[0] for row in stored)})")
        return [f"hostile-content: four links that name one page: 1 request, 1 stored copy"]

    def inspect_http_charset(self):
        """A page whose charset only its Content-Type gives: the refresh stores it with its headline;
        inspect must see the same date, main text and headline."""
        headline = "只在响应头里声明字符集的新闻"
        with FeedServer() as server:
            profile = Profile(self.args)
            portal = f'<html><body><p><a href="article.html">{headline}</a></p></body></html>'
            server.routes["/c/home.html"] = body_route(portal.encode("utf-8"), "text/html; charset=utf-8")
            server.routes["/c/article.html"] = body_route(article_page(headline, "头部", False),
                                                          "text/html; charset=utf-8")
            profile.subscribe([server.url("/c/home.html")], names=["portal"])
            run = profile.cli("refresh")
            ended_itself(run, "refresh of the portal")
            stored = profile.news_links()
            inspect = profile.cli("inspect", server.url("/c/article.html"), "--title", headline)
            profile.close()
        expect(server.url("/c/article.html") in stored,
               f"the refresh did not store the page: {channel_line(run, 'portal')}")
        said = [line for line in inspect.stderr.splitlines() if "as an article:" in line]
        expect(inspect.returncode == 0, f"inspect: {inspect}")
        expect(not any("date none" in line for line in said), f"inspect found no date: {said}")
        expect(any(f"headline {headline} found" in line for line in said), f"inspect: {said}")
        expect(not any(" main text 0 bytes" in line for line in said), f"inspect found no main text: {said}")
        return [f"hostile-content: a page whose charset only the HTTP header gives: stored by the refresh; inspect: "
                + "; ".join(line.split("as an article: ")[1] for line in said)]


if __name__ == "__main__":
    run_script(__doc__, HostileContent, CASES, FAULTS)
