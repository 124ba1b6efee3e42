#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How much of the article text the full-text route keeps, beside Mozilla Readability.

Pages: the 181 of the public article-extraction benchmark in the shared corpus, scored with the
benchmark's own scorer (F1 over shingles of four words), and the Chinese article pages of the
corpus's Readability test pages, scored at character level against the ground truth in
bench/data/extraction-zh (the same scorer, every CJK character a token of its own).

Our side goes the way of a refresh with the full-text rule on ("RssMinLenEnable" 1,
"RssMinLenValue" 256): a local server on 127.0.0.1 serves one RSS 2.0 feed whose items carry a
one-line description and, as title, the page's own headline (see Headline), and each page under
its item's link with the charset of its bytes in its Content-Type; bench/newsproc/fulltext_pages
fetches the feed with the download workers and stores what the item store accepts. The text of a
stored item is its content as a browser shows it, less the headline the store marks; a page that
was not stored counts as empty. Readability reads each page as served; the text of the article it
finds is rendered the same way (bench/newsproc/page_text.mjs, under node).

usage: extraction_vs_readability.py FULLTEXT_PAGES MODULES_DIR [--corpus DIR] [--json FILE] [--keep DIR]
"""

import argparse
import gzip
import http.server
import importlib.util
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
from email.utils import formatdate
from html.parser import HTMLParser
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
CHINESE_TRUTH = os.path.join(HERE, "..", "data", "extraction-zh")
LONGEST_TITLE = 127  # bytes of code page 936 that the item store takes as a title
DESCRIPTION = "Summary."  # shorter than "RssMinLenValue": the page is fetched
# The headline that the item store marks is the item's title, which the display shows above the
# text; like the title Readability gives apart from the article, it is not counted as text.
MARKED_HEADLINE = re.compile(r"<CENTER><B><FONT SIZE=5>.*?</FONT></B></CENTER>", re.DOTALL)


class Headline(HTMLParser):
    """The og:title of a page, else the text of its first h1, else its title element up to the
    first "_" that joins the site's name to it (as Chinese portals write their titles)."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.og, self.h1, self.title, self.parts, self.inside = None, None, None, [], None

    def handle_starttag(self, tag, attrs):
        values = dict(attrs)
        if tag == "meta" and "og:title" in (values.get("property"), values.get("name")) and self.og is None:
            self.og = values.get("content")
        if (tag == "h1" and self.h1 is None or tag == "title" and self.title is None) and not self.inside:
            self.inside, self.parts = tag, []

    def handle_endtag(self, tag):
        if tag == self.inside:
            setattr(self, tag, "".join(self.parts))
            self.inside = None

    def handle_data(self, data):
        if self.inside:
            self.parts.append(data)

    def text(self):
        return " ".join((self.og or self.h1 or (self.title or "").split("_")[0]).split())


def served_charset(page):
    """UTF-8 when the bytes are UTF-8 (a saved page keeps the meta of its first charset), else what it declares."""
    try:
        page.decode("utf-8")
        return "utf-8"
    except UnicodeDecodeError:
        match = re.search(rb"<meta[^>]+charset\s*=\s*[\"']?([-\w]+)", page[:4096], re.IGNORECASE)
        return match.group(1).decode("ascii").lower() if match else "utf-8"


def feed_title(headline):
    """The headline cut at a word to what the store takes, counted as the feed reader converts it."""
    def size(text):
        return len(text.encode("gbk", errors="ignore"))
    if size(headline) <= LONGEST_TITLE:
        return headline
    words = headline.split(" ")
    while len(words) > 1 and size(" ".join(words)) > LONGEST_TITLE:
        words.pop()
    return " ".join(words)


def load_pages(corpus):
    """(key, set, page bytes, charset, original url) of every page, and the ground truth by key."""
    pages, truth = [], {}
    bench = os.path.join(corpus, "article-extraction")
    with open(os.path.join(bench, "ground-truth.json"), encoding="utf-8") as f:
        expected = json.load(f)
    for key in sorted(expected):
        with gzip.open(os.path.join(bench, "html", key + ".html.gz")) as f:
            page = f.read()
        pages.append((key, "benchmark", page, "utf-8", expected[key]["url"]))
        truth[key] = expected[key].get("articleBody", "")
    for name in sorted(os.listdir(CHINESE_TRUTH)):
        stem, extension = os.path.splitext(name)
        if extension != ".txt":
            continue
        with open(os.path.join(corpus, "readability", stem + ".html"), "rb") as f:
            page = f.read()
        with open(os.path.join(CHINESE_TRUTH, name), encoding="utf-8") as f:
            truth[stem] = f.read()
        pages.append((stem, "chinese", page, served_charset(page), f"http://www.example.cn/{stem}.html"))
    return pages, truth


class PageServer:
    """Serves path -> (content type, bytes) on 127.0.0.1, one write per answer."""

    def __init__(self, documents):
        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def do_GET(self):
                found = documents.get(self.path)
                status, kind, body = (200, *found) if found else (404, "text/plain", b"")
                head = f"HTTP/1.0 {status} {self.responses[status][0]}\r\nContent-Type: {kind}\r\n" \
                       f"Content-Length: {len(body)}\r\n\r\n"
                self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                self.wfile.write(head.encode("latin-1") + body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.server.server_address[1]}{path}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def stored_items(program, pages, work):
    """Runs the full-text route over every page: its stored content by key, and the seconds it took."""
    documents, items = {}, []
    server = PageServer(documents)
    try:
        now = formatdate(time.time() - 600, usegmt=True)
        links = {}
        for number, (key, _, page, charset, _) in enumerate(pages):
            path = f"/page/{number}.html"
            documents[path] = (f"text/html; charset={charset}", page)
            links[server.url(path)] = key
            headline = Headline()
            headline.feed(page.decode(charset, errors="replace"))
            items.append(f"<item><title>{escape(feed_title(headline.text()))}</title><link>{server.url(path)}</link>"
                         f"<description>{DESCRIPTION}</description><pubDate>{now}</pubDate></item>")
        feed = ('<?xml version="1.0" encoding="utf-8"?><rss version="2.0"><channel><title>pages</title>'
                + "".join(items) + "</channel></rss>")
        documents["/feed.xml"] = ("text/xml", feed.encode("utf-8"))
        output = os.path.join(work, "stored.jsonl")
        started = time.monotonic()
        subprocess.run([program, server.url("/feed.xml"), output], check=True)
        seconds = time.monotonic() - started
    finally:
        server.stop()
    stored = {}
    with open(output, encoding="utf-8") as f:
        for line in f:
            item = json.loads(line)
            stored[links[item["url"]]] = MARKED_HEADLINE.sub("", item["content"], count=1)
    return stored, seconds


def texts(modules, requests, work):
    """Runs page_text.mjs over requests; key -> text."""
    path, output = os.path.join(work, "requests.jsonl"), os.path.join(work, "texts.jsonl")
    with open(path, "w", encoding="utf-8") as f:
        for request in requests:
            f.write(json.dumps(request) + "\n")
    subprocess.run(["node", os.path.join(HERE, "page_text.mjs"), modules, path, output], check=True)
    with open(output, encoding="utf-8") as f:
        return {entry["key"]: entry["text"] for entry in map(json.loads, f)}


def scorer(corpus):
    loader_spec = importlib.util.spec_from_file_location("evaluate", os.path.join(corpus, "article-extraction",
                                                                           "evaluate.py"))
    module = importlib.util.module_from_spec(loader_spec)
    loader_spec.loader.exec_module(module)
    return module


CJK = re.compile(r"([\u3400-\u9fff\uf900-\ufaff])")


def characters(text):
    """Every CJK character a word of its own, so that the word scorer counts characters."""
    return CJK.sub(r" \1 ", text)


def score(evaluate, keys, truth, predicted, transform=lambda text: text):
    expected = {key: {"articleBody": transform(truth[key])} for key in keys}
    found = {key: {"articleBody": transform(predicted.get(key, ""))} for key in keys}
    metrics = evaluate.evaluate(expected, found, n_bootstrap=0)
    per_page = {}
    for key, (tp, fp, fn) in zip(expected, metrics["tp_fp_fns"]):
        precision, recall = evaluate.precision_score(tp, fp, fn), evaluate.recall_score(tp, fp, fn)
        per_page[key] = 2 * precision * recall / (precision + recall) if precision + recall else 0.0
    return {"f1": metrics["f1"], "precision": metrics["precision"], "recall": metrics["recall"],
            "pages": per_page}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("fulltext_pages")
    parser.add_argument("modules", help="folder whose node_modules hold @mozilla/readability and jsdom")
    parser.add_argument("--corpus", default=os.environ.get("QUORLANE_SHARED_CORPUS",
                                                          os.path.join(SOURCE, "..", "shared", "corpus")))
    parser.add_argument("--json", help="write the figures here")
    parser.add_argument("--keep", help="leave the stored items and the texts in this folder")
    options = parser.parse_args()
    pages, truth = load_pages(options.corpus)
    evaluate = scorer(options.corpus)
    with tempfile.TemporaryDirectory(prefix="extraction-") as scratch:
        work = options.keep or scratch
        os.makedirs(work, exist_ok=True)
        stored, seconds = stored_items(options.fulltext_pages, pages, work)
        requests = [{"key": "ours/" + key, "url": url, "html": stored[key], "readability": False}
                    for key, _, _, _, url in pages if key in stored]
        requests += [{"key": "readability/" + key, "url": url, "html": page.decode(charset, errors="replace"),
                      "readability": True} for key, _, page, charset, url in pages]
        found = texts(options.modules, requests, work)
    results = {"seconds": seconds}
    for subset, transform in (("benchmark", lambda text: text), ("chinese", characters)):
        keys = [key for key, kind, _, _, _ in pages if kind == subset]
        if not keys:
            continue
        results[subset] = {
            "pages": len(keys),
            "stored": sum(key in stored for key in keys),
            "not_stored": [key for key in keys if key not in stored],
            "ours": score(evaluate, keys, truth, {k: found.get("ours/" + k, "") for k in keys}, transform),
            "readability": score(evaluate, keys, truth, {k: found.get("readability/" + k, "") for k in keys},
                                 transform),
        }
        for side in ("ours", "readability"):
            figures = results[subset][side]
            print(f"{subset} {side}: F1 {figures['f1']:.3f} precision {figures['precision']:.3f} "
                  f"recall {figures['recall']:.3f}")
        print(f"{subset}: {results[subset]['stored']} of {len(keys)} pages stored")
    if options.json:
        with open(options.json, "w", encoding="utf-8") as f:
            json.dump(results, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
