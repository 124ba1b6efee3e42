#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Hostile servers against both fetchers (the refresh's, and the direct fetch behind subscribe,
inspect and import-opml): redirects to file:, gopher:, ftp: and dict: addresses, a server with a
self-signed certificate, and answers with 100,000 headers. No redirect may leave http(s) (the
listeners behind the other schemes must see no connection, the local file must not be read), an
unverified certificate must be refused before any request is sent, and a flood of headers must
end the download within its limits while the cycle goes on to the next channel."""

import os
import socket
import ssl
import subprocess
import threading

from harness import FeedServer, FeedSet, Profile, channel_line, expect, rss_document, run_script

CASES = ("redirect_schemes", "self_signed_tls", "header_flood")
MARKER = "LOCAL-FILE-7c1d"  # in the items of the local file a redirect names
FLOOD = 100_000
TIMEOUT = "5"  # --timeout of the refreshes, in seconds


class Listener:
    """A TCP port that counts the connections made to it and closes them."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
        self.port = self.socket.getsockname()[1]
        self.connections = 0
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            self.connections += 1
            connection.close()

    def close(self):
        self.socket.close()


class TlsFeedServer(FeedServer):
    """The feed server behind TLS with the given certificate; counts the handshakes that failed."""

    def __init__(self, feeds, certificate, key):
        super().__init__(feeds)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        self.socket = context.wrap_socket(self.socket, server_side=True)
        self.refused_handshakes = 0

    def get_request(self):
        try:
            return super().get_request()
        except ssl.SSLError:
            self.refused_handshakes += 1
            raise

    def url(self, path):
        return super().url(path).replace("http://", "https://", 1)


def direct_fetches(profile, url, name):
    """subscribe (which fetches the feed for its title), inspect and import-opml of one address."""
    outcomes = {}
    for command in (["subscribe", url], ["inspect", url], ["import-opml", url]):
        run = profile.cli(*command, timeout=120)
        expect(run.returncode in (0, 1), f"{command[0]} {name}: {run}")
        outcomes[command[0]] = run
    return outcomes


class HostileServers:
    def __init__(self, args):
        self.args = args

    def redirect_schemes(self):
        listeners = {scheme: Listener() for scheme in ("gopher", "ftp", "dict")}
        feeds = FeedSet(1)
        rows = []
        with FeedServer(feeds) as server:
            profile = Profile(self.args)
            local = os.path.join(profile.root, "local.xml")
            with open(local, "wb") as f:
                f.write(rss_document("本地", [(f"{MARKER} {i}", f"http://127.0.0.1:9/{MARKER}/{i}.html", "正文" * 200, "")
                                            for i in range(3)]))
            targets = {"file": f"file://{local}", "gopher": f"gopher://127.0.0.1:{listeners['gopher'].port}/1",
                       "ftp": f"ftp://127.0.0.1:{listeners['ftp'].port}/feed.xml",
                       "dict": f"dict://127.0.0.1:{listeners['dict'].port}/d:feed"}
            for scheme, target in targets.items():
                server.routes[f"/{scheme}.xml"] = (lambda t: lambda h: h.send_body(
                    b"", "text/plain", 302, [("Location", t)]))(target)
            names = list(targets) + ["good"]
            profile.subscribe([server.url(f"/{n}.xml") for n in targets] + [server.url("/feed/0.xml")], names=names)
            feeds.advance()
            run = profile.cli("refresh", "--timeout", TIMEOUT, timeout=300)
            expect(run.returncode == 1, f"a refresh with redirects to other schemes ended {run.returncode}: {run}")
            expect(channel_line(run, "good").endswith(" new"), f"the good channel: {channel_line(run, 'good')}")
            said = {n: channel_line(run, n) for n in targets}
            for scheme in targets:
                fetched = direct_fetches(profile, server.url(f"/{scheme}.xml"), scheme)
                expect(fetched["subscribe"].returncode == 1, f"subscribe to a redirect to {scheme}: {fetched}")
                expect(MARKER not in fetched["inspect"].stdout, f"inspect followed the redirect to {scheme}")
                said[scheme] += f"; subscribe: {fetched['subscribe'].stderr.strip().splitlines()[-1][:100]}"
            stored = [row[0] for row in profile.rows(profile.news_file, "SELECT title FROM news_cont")]
            names_now = [row[0] for row in profile.rows(profile.channels_file, "SELECT desc FROM channels")]
            expect(not any(MARKER in text for text in stored + names_now), "the local file's items were read")
            connected = {scheme: listener.connections for scheme, listener in listeners.items() if listener.connections}
            expect(not connected, f"redirects were followed to {connected}")
            for scheme in targets:
                rows.append(f"hostile-servers: a redirect to {scheme}: (refresh) {said[scheme]}")
            rows.append("hostile-servers: no connection reached the gopher, ftp and dict listeners; the local file "
                        "was not read; the good channel after them stored its items")
            profile.close()
        for listener in listeners.values():
            listener.close()
        return rows

    def self_signed_tls(self):
        feeds = FeedSet(1)
        profile = Profile(self.args)
        certificate, key = os.path.join(profile.root, "cert.pem"), os.path.join(profile.root, "key.pem")
        made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                               certificate, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                               "subjectAltName=IP:127.0.0.1"], capture_output=True, text=True, timeout=60)
        expect(made.returncode == 0, f"openssl: {made.stderr}")
        with TlsFeedServer(feeds, certificate, key) as server:
            profile.subscribe([server.url("/feed/0.xml")], names=["tls"])
            feeds.advance()
            run = profile.cli("refresh", "--timeout", TIMEOUT, timeout=120)
            expect(run.returncode == 1, f"a refresh from a self-signed server ended {run.returncode}: {run}")
            fetched = direct_fetches(profile, server.url("/feed/0.xml"), "tls")
            expect(fetched["subscribe"].returncode == 1, f"subscribe to a self-signed server: {fetched['subscribe']}")
            expect(not profile.news_links(), "items of a server with a self-signed certificate were stored")
            expect(not server.hits, f"requests reached the self-signed server: {server.hits}")
            refused = server.refused_handshakes
            profile.close()
        expect(refused >= 2, f"{refused} handshakes refused")
        return [f"hostile-servers: a self-signed certificate: refresh exit 1 ({channel_line(run, 'tls')}); subscribe "
                f"exit 1 ({fetched['subscribe'].stderr.strip().splitlines()[-1][:100]}); inspect exit "
                f"{fetched['inspect'].returncode}; {refused} handshakes refused by the client, no request sent"]

    def header_flood(self):
        feeds = FeedSet(1)
        flood = b"".join(b"X-Flood-%d: %d\r\n" % (i, i) for i in range(FLOOD))

        def answer(handler):
            body = feeds.document(handler.server.port, 0)
            handler.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n" + flood +
                                b"Content-Length: %d\r\n\r\n" % len(body) + body)

        with FeedServer(feeds) as server:
            server.routes["/flood.xml"] = answer
            profile = Profile(self.args)
            profile.subscribe([server.url("/flood.xml"), server.url("/feed/0.xml")], names=["flood", "good"])
            feeds.advance()
            run = profile.cli("refresh", "--timeout", TIMEOUT, timeout=300)
            expect(isinstance(run.returncode, int) and run.returncode in (0, 1), f"refresh: {run}")
            expect(channel_line(run, "good").endswith(" new"), f"the good channel after the flood: {run}")
            expect(run.peak_kb < 200 * 1024, f"peak memory {run.peak_kb} kB")
            fetched = direct_fetches(profile, server.url("/flood.xml"), "flood")
            peak = max(r.peak_kb for r in fetched.values())
            expect(peak < 200 * 1024, f"peak memory of the direct fetches {peak} kB")
            profile.close()
        return [f"hostile-servers: {FLOOD:,} headers ({len(flood) >> 20} MB) before the body: refresh exit "
                f"{run.returncode} in {run.seconds:.1f} s, peak {run.peak_kb} kB ({channel_line(run, 'flood')}; "
                f"the next channel: {channel_line(run, 'good')}); subscribe/inspect/import-opml exit "
                f"{', '.join(str(r.returncode) for r in fetched.values())} in "
                f"{max(r.seconds for r in fetched.values()):.1f} s at most, peak {peak} kB"]


if __name__ == "__main__":
    run_script(__doc__, HostileServers, CASES)
