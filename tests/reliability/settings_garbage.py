#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Settings written by hand: every number out of its range or no number at all, and column
layouts, pane sizes and typed addresses of garbage. quorlane-cli must read each number as its
nearest limit (or, for a choice from a list, as its default) and work on; the desktop program
must start, show its window and refresh with them. A settings file of random bytes: what
quorlane-cli says of a change must be what it did."""

import random
import time

from harness import FeedServer, FeedSet, Profile, XServer, expect, parse_arguments, run_cases

CASES = ("rounds", "random_bytes_file")
FAULTS = ("random_bytes_file",)

# name: (written, read back)
NUMBERS = [
    {"ThreadNumber": ("0", 1), "Automatic": ("7", 1), "DownPeriod": ("1", 10), "RssMinLenEnable": ("-3", 0),
     "RssMinLenValue": ("99999999", 65536), "SelectTimeType": ("99", 2), "FontSize": ("-1", 2)},
    {"ThreadNumber": ("1000", 10), "Automatic": ("-1", 0), "DownPeriod": ("-50", 10),
     "RssMinLenEnable": ("2", 1), "RssMinLenValue": ("-1", 0), "SelectTimeType": ("-7", 2), "FontSize": ("5", 2)},
    {"ThreadNumber": ("99999999999999999999", None), "DownPeriod": ("abc", 10), "SelectTimeType": ("2x", None),
     "FontSize": ("", 2), "RssMinLenValue": ("1e9", None)},
]
WINDOW = [{"Left": "-2147483648", "Top": "99999999", "Width": "0", "Height": "-5"},
          {"Left": "abc", "Top": "", "Width": "2147483647", "Height": "2147483647"}]


def garbage(rng, size):
    alphabet = "0123456789,;-| \t!@#$%^&*()abcdefxyz中文\x01\x7f" + "9" * 20
    return "".join(rng.choice(alphabet) for _ in range(size)).replace("\n", " ")


def layouts(rng):
    return {
        "ListView": rng.choice([garbage(rng, 300), "-1,-1,-1,-1,-1,-1,-1,-1", "99999999," * 40, "", "1,2,3"]),
        "TreeView": rng.choice([garbage(rng, 2000), "0,0,0,0,0,0,0", "a,b,c,d", ",,,,,,,,,,,,"]),
        "Panes_0": rng.choice([garbage(rng, 50), "-1 -99999 1000000000 5", "1 2", "x y z w"]),
        "Panes_1": rng.choice([garbage(rng, 50), "0 0 0 0", "-1 150 -1 150 -1 150 7", "2147483647 1 1 1"]),
        "TypedUrl0": garbage(rng, 5000),
    }


def settings_file(numbers, window, layout):
    lines = ["[Settings]"]
    lines += [f"{k}={v[0]}" for k, v in numbers.items()]
    lines += [f"{k}={quote(layout[k])}" for k in ("ListView", "TreeView")]
    lines += ["[Position]"] + [f"{k}={v}" for k, v in window.items()]
    lines += ["[SplitterWnd]", f"Panes_0={quote(layout['Panes_0'])}", f"Panes_1={quote(layout['Panes_1'])}"]
    lines += ["[TypedUrls]", f"url1={quote(layout['TypedUrl0'])}"]
    return "\n".join(lines) + "\n"


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def rounds(args):
    rng = random.Random(args.seed)
    rows = []
    feeds = FeedSet(3)
    with FeedServer(feeds) as server, XServer() as x:
        for round_number in range(args.runs or 6):
            profile = Profile(args)
            profile.subscribe([server.url(f"/feed/{c}.xml") for c in range(3)])
            numbers = NUMBERS[round_number % len(NUMBERS)]
            window = WINDOW[round_number % len(WINDOW)]
            profile.write_settings(settings_file(numbers, window, layouts(rng)))
            listing = profile.cli("settings")
            expect(listing.returncode == 0, f"settings: {listing}")
            read = {line.split("\t")[0]: line.split("\t")[1] for line in listing.stdout.splitlines() if "\t" in line}
            for name, (written, expected) in numbers.items():
                if expected is not None:
                    expect(read.get(name) == str(expected), f"{name}={written!r} read as {read.get(name)}, not {expected}")
            feeds.advance()
            refresh = profile.cli("refresh", timeout=120)
            expect(refresh.returncode == 0, f"refresh with hand-written settings: {refresh}")
            listed = profile.cli("list")
            expect(listed.returncode == 0, f"list with hand-written settings: {listed}")
            desktop = profile.start_desktop(x.display)
            time.sleep(8)
            alive = desktop.poll() is None
            x.key("F5")
            x.key("Down", "Control_L")
            time.sleep(3)
            alive = alive and desktop.poll() is None
            rss = desktop.rss_kb()
            desktop.kill()
            run = desktop.wait(20)
            expect(alive, f"the desktop program ended with hand-written settings: {run}")
            ok, findings = profile.check_store()
            expect(ok, findings)
            rows.append(f"settings: round {round_number + 1}: " +
                        ", ".join(f"{k}={v[0]!r}->{read.get(k)}" for k, v in numbers.items()) +
                        f"; Position {window}; garbage layouts; quorlane-cli settings/refresh/list 0; "
                        f"desktop ran ({rss} kB)")
            print(rows[-1], flush=True)
            profile.close()
    return rows


def random_bytes_file(args):
    """quorlane-cli settings ThreadNumber 5 over a file of random bytes: it exits 0 when it wrote the
    value and 1 when it did not, as a later read shows."""
    rng = random.Random(args.seed)
    rows = []
    for round_number in range(5):
        profile = Profile(args)
        with open(profile.settings_file, "wb") as f:
            f.write(bytes(rng.randrange(256) for _ in range(4096)))
        changed = profile.cli("settings", "ThreadNumber", "5")
        read = profile.cli("settings", "ThreadNumber")
        written = read.stdout.strip() == "5"
        profile.close()
        expect(isinstance(changed.returncode, int) and changed.returncode in (0, 1), f"settings: {changed}")
        expect((changed.returncode == 0) == written,
               f"round {round_number + 1}: settings ThreadNumber 5 exit {changed.returncode} "
               f"({changed.stderr.strip() or 'silent'}), the value then reads {read.stdout.strip()}")
        rows.append(f"settings: a file of 4 KB of random bytes, round {round_number + 1}: settings ThreadNumber 5 "
                    f"exit {changed.returncode} ({changed.stderr.strip() or 'silent'}), "
                    f"then reads {read.stdout.strip()}")
    return rows


if __name__ == "__main__":
    arguments = parse_arguments(__doc__, CASES)
    run_cases(arguments, {name: lambda case=globals()[name]: case(arguments) for name in CASES}, FAULTS)
