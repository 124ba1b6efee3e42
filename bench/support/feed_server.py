# SPDX-License-Identifier: GPL-3.0-or-later
"""The local HTTP server of the benchmarks: documents from memory on 127.0.0.1.

Every answer leaves in one write (status line, headers and body together) on a socket without
Nagle's delay, so that no client waits for a delayed acknowledgement between headers and body,
and the listen backlog takes many clients connecting at once. Both matter for the peers'
figures: a reader with eight download threads would otherwise see refused or stalled
connections that are the server's doing.
"""

import http.server
import socket
import threading
from email.utils import formatdate

BACKLOG = 128


class FeedServer:
    """Serves bodies (path -> bytes) at a port of the system's choosing.

    With validators=True each document carries an ETag and a Last-Modified and a request that
    names them gets 304. hits counts the requests, sent the bytes sent per User-Agent.
    """

    def __init__(self, bodies, content_type="text/xml", validators=False, modified=0.0):
        self.bodies = bodies
        self.hits = 0
        self.sent = {}
        self.lock = lock = threading.Lock()
        last_modified = formatdate(modified, usegmt=True)
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def setup(self):
                super().setup()
                self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

            def answer(self, status, headers, body=b""):
                reason = self.responses.get(status, ("",))[0]
                head = [f"HTTP/1.0 {status} {reason}"]
                head += [f"{name}: {value}" for name, value in headers]
                data = ("\r\n".join(head) + "\r\n\r\n").encode("latin-1") + body
                self.wfile.write(data)
                agent = self.headers.get("User-Agent", "")
                with lock:
                    outer.hits += 1
                    outer.sent[agent] = outer.sent.get(agent, 0) + len(data)

            def do_GET(self):
                body = outer.bodies.get(self.path)
                if body is None:
                    self.answer(404, [("Content-Length", "0")])
                    return
                headers = [("Content-Type", content_type), ("Content-Length", str(len(body)))]
                if validators:
                    etag = f'"{self.path}-1"'
                    asked = self.headers.get("If-None-Match")
                    if asked == etag or (asked is None and self.headers.get("If-Modified-Since") == last_modified):
                        self.answer(304, [("ETag", etag)])
                        return
                    headers += [("ETag", etag), ("Last-Modified", last_modified)]
                self.answer(200, headers, body)

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            request_queue_size = BACKLOG
            daemon_threads = True

        self.server = Server(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def take_sent(self, agent_matches):
        """The bytes sent to the user agents that agent_matches accepts since the last call."""
        with self.lock:
            agents = [agent for agent in self.sent if agent_matches(agent)]
            return sum(self.sent.pop(agent) for agent in agents)

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
