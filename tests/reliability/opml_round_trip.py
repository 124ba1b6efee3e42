#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Channel groups across the border with another reader: quorlane-cli exports channels whose names
lie inside and outside GB2312; Newsboat (Debian's newsboat, in a private home) must import the
file whole, fetch every channel from 127.0.0.1 and export it again, and quorlane-cli must import
both Newsboat's file and its own export with every channel under its name. Names inside GB2312
leave as their own bytes, the file read whole as GB2312."""

import html
import os
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree

from harness import FeedServer, Profile, expect, run_script

CASES = ("own_round_trip", "through_newsboat")
# Inside GB2312, outside it (镕 and 說 are code page 936's own), markup and quotes.
NAMES = ("新华网", "列夫·托尔斯泰", "朱镕基", "說文解字", 'A & B "C" <D>', "John's musings")


def feed(name, port, index):
    return (f'<?xml version="1.0" encoding="utf-8"?><rss version="2.0"><channel><title>{html.escape(name)}</title>'
            f"<link>http://127.0.0.1:{port}/</link><item><title>item {index}</title>"
            f"<link>http://127.0.0.1:{port}/article/{index}.html</link></item></channel></rss>").encode("utf-8")


def serve_channels(server):
    """The address of each name's channel, whose feed carries the name as its title."""
    urls = []
    for index, name in enumerate(NAMES):
        body = feed(name, server.port, index)
        server.routes[f"/names/{index}.xml"] = lambda handler, body=body: handler.send_body(
            body, "application/rss+xml")
        urls.append(server.url(f"/names/{index}.xml"))
    return urls


def subscribed(profile):
    """(address, name) of every channel in the store."""
    return {(url, name) for url, name in profile.rows(profile.channels_file, "SELECT url, desc FROM channels")}


def import_into_new_folder(args, path, expected):
    profile = Profile(args)
    run = profile.cli("import-opml", path)
    expect(run.returncode == 0, f"import-opml {path}: {run}")
    expect(run.stdout == f"{len(expected)} channels subscribed\n", f"import-opml {path} said {run.stdout!r}")
    got = subscribed(profile)
    expect(got == expected, f"imported {sorted(got)}, expected {sorted(expected)}")
    profile.close()


class Newsboat:
    """Newsboat in a home of its own, with nothing else of the user's."""

    def __init__(self, root):
        program = shutil.which("newsboat")
        expect(program is not None, "newsboat is missing (Debian's newsboat)")
        self.program = program
        self.home = os.path.join(root, "newsboat-home")
        os.makedirs(self.home)
        self.env = {"HOME": self.home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8",
                    "TERM": "dumb", "no_proxy": "*"}

    def run(self, *arguments):
        run = subprocess.run([self.program, *arguments], env=self.env, capture_output=True, timeout=120)
        expect(run.returncode == 0, f"newsboat {' '.join(arguments)}: exit {run.returncode}, "
                                    f"{run.stdout.decode('utf-8', 'replace')}{run.stderr.decode('utf-8', 'replace')}")
        return run.stdout

    def exported(self):
        """(address, title) of every feed in newsboat -e's file, and the file."""
        document = self.run("-e")
        feeds = {(outline.get("xmlUrl"), outline.get("title"))
                 for outline in ElementTree.fromstring(document).iter("outline")}
        return feeds, document


class OpmlRoundTrip:
    def __init__(self, args):
        self.args = args

    def export(self, server):
        """A profile subscribed to the channels of NAMES, its export's path and what it holds."""
        urls = serve_channels(server)
        profile = Profile(self.args)
        profile.subscribe(urls, list(NAMES))
        path = os.path.join(profile.root, "Quorlane.opml")
        run = profile.cli("export-opml", path)
        expect(run.returncode == 0, f"export-opml: {run}")
        channels = subscribed(profile)
        expect(channels == set(zip(urls, NAMES)), f"subscribed {sorted(channels)}")
        return profile, path, channels

    def own_round_trip(self):
        with FeedServer() as server:
            profile, path, channels = self.export(server)
            with open(path, "rb") as f:
                exported = f.read()
            try:
                exported.decode("gb2312")
            except UnicodeDecodeError as error:
                expect(False, f"the export is no GB2312: {error}")
            for name in NAMES:
                try:
                    own = html.escape(name, quote=True).replace("&#x27;", "'").encode("gb2312")
                except UnicodeEncodeError:
                    continue  # a character outside GB2312 (as Python's table has it)
                expect(b'text="' + own + b'"' in exported, f"{name} is not written as its GB2312 bytes")
            import_into_new_folder(self.args, path, channels)
            profile.close()
        return [f"opml-round-trip: the export of {len(channels)} channels, names outside GB2312 among them, reads "
                f"whole as GB2312 and imports again into a new folder with every name"]

    def through_newsboat(self):
        with FeedServer() as server:
            profile, path, channels = self.export(server)
            newsboat = Newsboat(profile.root)
            # Newsboat exits 0 also when it refuses the file; it then says so and writes no list.
            said = newsboat.run("-i", path).decode("utf-8", "replace")
            urls = os.path.join(newsboat.home, ".newsboat", "urls")
            expect("finished" in said and os.path.exists(urls), f"newsboat -i refused the export: {said}")
            with open(urls, encoding="utf-8") as f:
                taken = {line.split()[0] for line in f if line.strip()}
            expect(taken == {url for url, _ in channels}, f"newsboat took {sorted(taken)}")
            named_by_file = sum(1 for _, title in newsboat.exported()[0] if title)
            newsboat.run("-x", "reload")
            feeds, document = newsboat.exported()
            expect(feeds == channels, f"newsboat shows {sorted(feeds)}, expected {sorted(channels)}")
            back = os.path.join(profile.root, "newsboat.opml")
            with open(back, "wb") as f:
                f.write(document)
            import_into_new_folder(self.args, back, channels)
            profile.close()
        return [f"opml-round-trip: newsboat -i read the export of {len(channels)} channels whole (names from the "
                f"file: {named_by_file}; it names each after its feed); after a reload its own export imported "
                f"into quorlane-cli with every name"]


if __name__ == "__main__":
    run_script(__doc__, OpmlRoundTrip, CASES)
