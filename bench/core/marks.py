# SPDX-License-Identifier: GPL-3.0-or-later
"""The harness's rows of read marks and retention: bench/core/upkeep_bench (mark-all read of
100,000 and 1,000,000 listed items, the removal of 900,000 old read items of 1,000,000, each with
the longest wait of a thread asking for the store every 10 ms) and bench/core/mark_frames (the
desktop window's largest gap between two ticks of a 10 ms timer during a mark of 1,000,000
items). Each program fills its own store of that size first, which takes longer than what it
measures, so each runs once."""

import json
import os
import re
import subprocess

MARK_SIZES = (100_000, 1_000_000)
MARK_TARGET_SECONDS = {100_000: 0.3, 1_000_000: 3.0}
WAIT_TARGET_MS = 1000  # a refresh or an outside reader never waits seconds
GAP_TARGET_MS = 100
FRAMES_ITEMS = 1_000_000


def _program(ctx, name):
    from harness import NotMeasured  # noqa: E402  (the harness runs this)
    program = os.path.join(ctx.build, "bench", "core", name)
    if not os.access(program, os.X_OK):
        raise NotMeasured(f"bench/core/{name} is not built")
    return program


def _upkeep(ctx):
    from harness import NotMeasured  # noqa: E402
    done = subprocess.run([_program(ctx, "upkeep_bench"), "--benchmark_format=json"], capture_output=True,
                          text=True, env=ctx.env)
    if done.returncode != 0:
        raise NotMeasured(f"upkeep_bench failed: {done.stderr[-300:]}")
    entries = {}
    for entry in json.loads(done.stdout)["benchmarks"]:
        if entry.get("error_occurred"):
            raise NotMeasured(f"{entry['name']}: {entry.get('error_message', 'failed')}")
        entries[entry["run_name"].split("/iterations")[0]] = entry
    return entries


def _frames(ctx, items):
    from harness import NotMeasured  # noqa: E402
    done = subprocess.run([_program(ctx, "mark_frames"), str(items)], capture_output=True, text=True, env=ctx.env)
    found = re.search(r"mark_seconds (\S+) largest_gap_ms (\d+)", done.stdout)
    if done.returncode != 0 or not found:
        raise NotMeasured(f"mark_frames failed: {done.stderr[-300:]}")
    return float(found.group(1)), int(found.group(2))


def rows(ctx):
    from harness import NotMeasured, Row  # noqa: E402
    result = []
    found = _upkeep(ctx)
    for items in MARK_SIZES:
        entry = found[f"BM_MarkAllRead/{items}"]
        seconds = entry["real_time"] / 1000
        target = MARK_TARGET_SECONDS[items]
        result.append(Row(f"mark all read, {items:,} listed items", seconds, None, None, f"at most {target:g} s",
                          seconds <= target, "s"))
        wait = entry["longest_wait_ms"]
        result.append(Row(f"the longest wait for the store during that mark ({items:,} items)", wait, None, None,
                          f"under {WAIT_TARGET_MS} ms", wait < WAIT_TARGET_MS, "ms"))
    removal = found["BM_RemoveOldReadNews/1000000"]
    seconds = removal["real_time"] / 1000
    wait = removal["longest_wait_ms"]
    result.append(Row("removal of 900,000 old read items of 1,000,000, with the file rebuilt", seconds, None, None,
                      f"in steps: no wait for the store over {WAIT_TARGET_MS} ms", wait < WAIT_TARGET_MS, "s",
                      f"file {removal['MB_before']:.0f} MB before, {removal['MB_after']:.0f} MB after; "
                      f"the longest wait for the store {wait:.0f} ms"))
    try:
        seconds, gap = _frames(ctx, FRAMES_ITEMS)
        result.append(Row(f"the window's largest frame gap during a mark of {FRAMES_ITEMS:,} listed items", gap,
                          None, None, f"at most {GAP_TARGET_MS} ms", gap <= GAP_TARGET_MS, "ms",
                          f"the mark took {seconds:.1f} s in the window"))
    except NotMeasured as reason:
        result.append(("the window's largest frame gap during a mark", f"at most {GAP_TARGET_MS} ms", str(reason)))
    return result
