#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Network faults against quorlane-cli refresh: servers on 127.0.0.1 that never answer, send
2 bytes a second, stop half-way, reset mid-body, send 1 GB, redirect in a loop, break the
chunked encoding, send a compression bomb, invalid UTF-8, NUL bytes, a portal page of 100,000
links and a 10 MB title. Each channel alone first (its time and peak memory), then all of them
in one cycle between good channels: no download may outlive its limits, memory stays bounded,
and the cycle goes on to the next channel and ends."""

import gzip
import io
import select
import socket
import struct
import time

from harness import FeedServer, FeedSet, Profile, channel_line, expect, main, parse_arguments, report, rss_document

TIMEOUT = 5  # --timeout: the connect and stalled-transfer limit of these runs, in seconds
# A stalled transfer is sent once more after a pause; each try is bounded by TIMEOUT and the
# libcurl measurement needs a little longer than the limit itself.
LIMIT_SECONDS = 2 * (TIMEOUT + 2) + 1 + 5
TOTAL_LIMIT_SECONDS = 120 + 5  # the whole transfer's own bound


def wait_for_close(handler, limit=300):
    """Holds the connection until the client closes it; the time it took is what the client
    spent on this download."""
    connection = handler.connection
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline and not handler.server.stopping.is_set():
        ready, _, _ = select.select([connection], [], [], 0.2)
        if ready:
            try:
                if not connection.recv(65536):
                    return
            except OSError:
                return


def headers(handler, status=200, fields=()):
    handler.send_response(status)
    for name, value in fields:
        handler.send_header(name, value)
    handler.end_headers()
    handler.wfile.flush()


def feed_head(port):
    return rss_document("开头", [("新闻", f"http://127.0.0.1:{port}/a.html", "正文" * 200, "")])[:-len("</channel></rss>")]


class Faults:
    def __init__(self, server):
        self.server = server
        self.bomb = self.make_bomb()
        self.portal = self.make_portal()
        self.big_title = rss_document("大" * ((10 << 20) // 3), [
            ("标" * ((10 << 20) // 3), "http://127.0.0.1:9/big.html", "正文" * 200, "")])
        self.spans = {}

    @staticmethod
    def make_bomb():
        """1 GB of zeros, gzip-compressed to about 1 MB."""
        out = io.BytesIO()
        with gzip.GzipFile(fileobj=out, mode="wb", compresslevel=9) as z:
            block = b"\0" * (1 << 20)
            for _ in range(1024):
                z.write(block)
        return out.getvalue()

    def make_portal(self):
        links = "".join(f'<a href="/news/2026-12-18/{i}.html">今日要闻第{i}条报道</a><br>\n' for i in range(100000))
        return f"<html><head><title>门户</title></head><body>{links}</body></html>".encode("utf-8")

    def timed(self, name, behaviour):
        def route(handler):
            started = time.monotonic()
            try:
                behaviour(handler)
            except OSError:
                pass
            finally:
                self.spans.setdefault(name, []).append(time.monotonic() - started)
        return route

    # The behaviours, by name.

    def never(self, h):
        wait_for_close(h)

    def slow(self, h):
        headers(h, fields=[("Content-Type", "application/rss+xml"), ("Content-Length", "100000")])
        body = feed_head(self.server.port)
        for i in range(0, len(body), 2):
            h.wfile.write(body[i:i + 2])
            h.wfile.flush()
            ready, _, _ = select.select([h.connection], [], [], 1.0)
            if ready and not h.connection.recv(1):
                return
            if self.server.stopping.is_set():
                return

    def half(self, h):
        body = feed_head(self.server.port)
        headers(h, fields=[("Content-Type", "application/rss+xml"), ("Content-Length", str(2 * len(body)))])
        h.wfile.write(body)
        h.wfile.flush()
        wait_for_close(h)

    def reset(self, h):
        body = feed_head(self.server.port)
        headers(h, fields=[("Content-Type", "application/rss+xml"), ("Content-Length", str(2 * len(body)))])
        h.wfile.write(body)
        h.wfile.flush()
        time.sleep(0.2)
        # Lingering 0 makes the close a reset; the handler's two file objects hold the socket
        # open until they are closed too.
        h.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        h.wfile.close()
        h.rfile.close()
        h.connection.close()

    def huge(self, h):
        headers(h, fields=[("Content-Type", "application/rss+xml"), ("Content-Length", str(1 << 30))])
        block = (b"<item><title>x</title></item>" * 2200)[:65536]
        for _ in range((1 << 30) // len(block)):
            h.wfile.write(block)

    def loop(self, h):
        step = int(h.path.split("?")[-1]) if "?" in h.path else 0
        headers(h, 302, [("Location", f"/loop.xml?{step + 1}"), ("Content-Length", "0")])

    def bad_chunks(self, h):
        h.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nTransfer-Encoding: chunked\r\n\r\n"
                      b"10\r\n<?xml version=\"1\r\nzz-not-a-size\r\n" + b"x" * 5000 + b"\r\n")
        h.wfile.flush()
        wait_for_close(h, 30)

    def bomb_body(self, h):
        headers(h, fields=[("Content-Type", "application/rss+xml"), ("Content-Encoding", "gzip"),
                           ("Content-Length", str(len(self.bomb)))])
        h.wfile.write(self.bomb)

    def bad_utf8(self, h):
        body = rss_document("坏编码", [(f"标题{i}", f"http://127.0.0.1:9/u{i}.html", "正文" * 200, "")
                                     for i in range(3)])
        body = body.replace("标题0".encode(), b"\xff\xfe\xc0\xaf").replace("标题1".encode(), b"\xe4\xb8") \
                   .replace("标题2".encode(), b"\x80\x80\xed\xa0\x80")
        h.send_body(body, "application/rss+xml")

    def nul(self, h):
        body = rss_document("空字符\0频道", [("标题\0尾", "http://127.0.0.1:9/n\0.html", "正\0文" * 200, "")])
        h.send_body(body, "application/rss+xml")

    def portal_page(self, h):
        h.send_body(self.portal, "text/html; charset=utf-8")

    def big(self, h):
        h.send_body(self.big_title, "application/rss+xml")

    def routes(self):
        table = {"never": self.never, "slow": self.slow, "half": self.half, "reset": self.reset, "huge": self.huge,
                 "loop": self.loop, "badchunks": self.bad_chunks, "bomb": self.bomb_body, "badutf8": self.bad_utf8,
                 "nul": self.nul, "portal": self.portal_page, "bigtitle": self.big}
        return {name: self.timed(name, behaviour) for name, behaviour in table.items()}


DESCRIPTIONS = {
    "never": "never answers", "slow": "2 bytes per second", "half": "half a body, then silence",
    "reset": "reset mid-body", "huge": "1 GB body", "loop": "redirect loop", "badchunks": "invalid chunked encoding",
    "bomb": "compression bomb (1 GB of zeros gzipped to 1 MB)", "badutf8": "invalid UTF-8 in a feed",
    "nul": "NUL bytes in a feed", "portal": "portal page of 100,000 links", "bigtitle": "10 MB titles",
}


def body(args):
    feeds = FeedSet(3)
    rows = []
    with FeedServer(feeds) as server:
        faults = Faults(server)
        for name, route in faults.routes().items():
            server.routes[f"/{name}.xml"] = route
        names = list(DESCRIPTIONS)
        profile = Profile(args)
        good = [f"good{i}" for i in range(3)]
        urls = {name: server.url(f"/{name}.xml") for name in names}
        urls.update({g: server.url(f"/feed/{i}.xml") for i, g in enumerate(good)})
        # Good channels first, in the middle and last, so the cycle must pass every fault.
        order = [good[0], *names[:6], good[1], *names[6:], good[2]]
        profile.subscribe([urls[n] for n in order], names=order)
        feeds.advance()
        baseline = profile.cli("refresh", good[0], "--timeout", str(TIMEOUT), timeout=60)
        expect(baseline.returncode == 0, f"a good channel alone: {baseline}")
        rows.append(f"network-faults: a good channel alone: {baseline.seconds:.1f} s, peak {baseline.peak_kb} kB")
        peak = baseline.peak_kb
        for name in names:
            faults.spans.pop(name, None)
            run = profile.cli("refresh", name, "--timeout", str(TIMEOUT), timeout=TOTAL_LIMIT_SECONDS + 60)
            expect(isinstance(run.returncode, int) and run.returncode >= 0, f"{name}: {run}")
            spans = faults.spans.get(name, [])
            longest = max(spans) if spans else 0.0
            expect(longest <= TOTAL_LIMIT_SECONDS, f"{name}: a download lasted {longest:.0f} s")
            if name in ("never", "slow", "half"):
                expect(longest <= LIMIT_SECONDS, f"{name}: a stalled download lasted {longest:.0f} s")
            expect(run.peak_kb < 400 * 1024, f"{name}: peak memory {run.peak_kb} kB")
            peak = max(peak, run.peak_kb)
            rows.append(f"network-faults: {DESCRIPTIONS[name]}: exit {run.returncode} in {run.seconds:.1f} s, "
                        f"{len(spans)} request(s), longest {longest:.1f} s, peak {run.peak_kb} kB; "
                        f"result: {channel_line(run, name)[:120]}")
            print(rows[-1], flush=True)
        feeds.advance()
        run = profile.cli("refresh", "--timeout", str(TIMEOUT), timeout=900)
        expect(isinstance(run.returncode, int), f"the whole cycle did not end: {run}")
        expect(run.stdout.strip().endswith("new items stored"), f"the cycle did not end with its count: {run}")
        for g in good:
            expect(channel_line(run, g).endswith("new"), f"{g} in the cycle: {channel_line(run, g)}")
        missing = feeds.served_links(server.port) - profile.news_links()
        expect(not missing, f"the good channels lost {len(missing)} items in the cycle")
        rows.append(f"network-faults: every fault in one cycle between 3 good channels: ended in {run.seconds:.0f} s, "
                    f"exit {run.returncode}, peak {run.peak_kb} kB; {run.stdout.strip().splitlines()[-1]}")
        rows.append(f"network-faults: peak memory of any run: {max(peak, run.peak_kb)} kB")
        ok, findings = profile.check_store()
        expect(ok, findings)
        profile.close()
    report(rows)


if __name__ == "__main__":
    main(lambda: body(parse_arguments(__doc__)))
