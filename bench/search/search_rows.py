# SPDX-License-Identifier: GPL-3.0-or-later
"""The harness's rows of the full-text search: bench/search/search_bench (the index of 1,000,000
synthetic Chinese items: CPU per item, size against the text, top-100 searches beside the
sqlite3 shell's own FTS5 query on the same file) and bench/search/reindex_bench (`reindex` of a
store of 1,000,000 items through the core). Each program fills its own index once, so each runs
once; the searches are means over the benchmark's own repetitions."""

import json
import os
import subprocess


def _run(ctx, name):
    from harness import NotMeasured  # noqa: E402  (the harness runs this)
    program = os.path.join(ctx.build, "bench", "search", name)
    if not os.access(program, os.X_OK):
        raise NotMeasured(f"bench/search/{name} is not built")
    done = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True, env=ctx.env)
    if done.returncode != 0:
        raise NotMeasured(f"{name} failed: {done.stderr[-300:]}")
    entries = {}
    for entry in json.loads(done.stdout)["benchmarks"]:
        if entry.get("error_occurred"):
            raise NotMeasured(f"{entry['name']}: {entry.get('error_message', 'failed')}")
        entries[entry["run_name"].split("/iterations")[0].split("/real_time")[0]] = entry
    return entries


def rows(ctx):
    from harness import NotMeasured, Row  # noqa: E402  (the harness runs this)
    found = _run(ctx, "search_bench")
    fill = found["BM_IndexMillionItems"]
    result = []
    for kind, label in (("word", "a two-character word"), ("phrase", "a four-character phrase")):
        ours = found[f"BM_Search/{kind}"]["real_time"]
        shell = found[f"BM_ShellFloor/{kind}"]["shell_median_ms"]
        result.append(Row(f"full-text search over 1,000,000 items, top 100, {label}, vs the sqlite3 shell's FTS5 "
                          "query on the same index", ours, shell, ours / shell, "at most 50 ms", ours <= 50, "ms"))
    cpu = fill["cpu_us_per_item"]
    result.append(Row("index cost per stored item, CPU (1,000,000 items, committed 1,000 at a time)", cpu, None, None,
                      "at most 25 us", cpu <= 25, "us"))
    size = fill["index_to_text"]
    result.append(Row("index size / the text it indexes", size, None, None, "at most 1.5x", size <= 1.5, "x",
                      f"{fill['index_MB']:.0f} MB for {fill['text_MB']:.0f} MB of UTF-8"))
    try:
        reindex = _run(ctx, "reindex_bench")["BM_Reindex/1000000"]
        seconds = reindex["real_time"]
        result.append(Row("`reindex` of 1,000,000 stored items", seconds, None, None, "at most 60 s", seconds <= 60,
                          "s", f"{reindex['cpu_s']:.0f} s CPU"))
    except NotMeasured as reason:
        result.append(("`reindex` of 1,000,000 stored items", "at most 60 s", str(reason)))
    return result
