#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs libFuzzer targets of build/fuzz side by side, each bounded in time and memory, seeded
# from its committed corpus and the shared corpus of other projects' documents.
#
#   fuzz/run-fuzzers.sh [-t SECONDS] [-p PARALLEL] [TARGET...]   (default: every target, 1800 s, 8)
#   fuzz/run-fuzzers.sh -m [TARGET...]    merge what the runs found back into fuzz/corpus/TARGET
#
# Work corpora, crash artifacts and logs go to build/fuzz/run/TARGET/. A run's last log line
# "stat::number_of_executed_units" is its execution count.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
shared=${QUORLANE_SHARED_CORPUS:-$root/../shared/corpus}
seconds=1800
parallel=8
merge=0
while getopts "t:p:m" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    p) parallel=$OPTARG ;;
    m) merge=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))

# Seed folders of the shared corpus per target, and the longest input each target is given:
# real web pages are long, and the page targets (the boilerplate one compares with restarting
# reference walks) run at a few inputs a second on whole pages; their first 8 KB keep the
# executions per second up.
seeds() {
  local fp=$shared/feedparser/tests nb=$shared/newsboat/test/data
  case $1 in
    xml_reader_fuzz | feed_items_fuzz | atom_items_fuzz) echo "$fp $nb" ;;
    charset_fuzz) echo "$fp/encoding $shared/readability" ;;
    opml_fuzz) echo "$nb $shared/rssguard $shared/liferea" ;;
    html2text | boilerplate | harvest_links | title_search) echo "$shared/readability" ;;
    dispatcher) echo "$shared/readability $fp/wellformed/rss" ;;
  esac
}
max_len() {
  case $1 in
    html2text | boilerplate | harvest_links | title_search | dispatcher) echo 8192 ;;
    *) echo 16384 ;;
  esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

program() { find "$build/fuzz" -name "$1_fuzzer" -type f | head -n 1; }

run_one() {
  local name=$1 exe work
  exe=$(program "$name")
  [ -n "$exe" ] || { echo "$name: no $name_fuzzer in $build (make fuzz)" >&2; return 1; }
  work=$build/run/$name
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -n "$root/fuzz/corpus/$name"/* "$work/corpus/" 2>/dev/null || true
  local existing=()
  for dir in $(seeds "$name"); do [ -d "$dir" ] && existing+=("$dir"); done
  # shellcheck disable=SC2068
  nice -n 19 "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -max_len="$(max_len "$name")" \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" ${existing[@]} \
    >"$work/log" 2>&1 || echo "$name: ended with $? (see $work/log)" >&2
  echo "$name: $(grep -h 'stat::number_of_executed_units' "$work/log" | tail -n 1)"
}

merge_one() {
  local name=$1 exe work before
  exe=$(program "$name")
  work=$build/run/$name
  before=$(ls "$root/fuzz/corpus/$name" | wc -l)
  # The committed inputs stay (some are named regression cases); of the found ones only those
  # that reach code no other input reaches join them (-use_counters=0: new edges, not new hit
  # counts, which would keep ten times as many files).
  "$exe" -merge=1 -use_counters=0 -rss_limit_mb=2048 -timeout=20 -max_len="$(max_len "$name")" \
    "$root/fuzz/corpus/$name" "$work/corpus" >"$work/merge.log" 2>&1
  echo "$name: $before -> $(ls "$root/fuzz/corpus/$name" | wc -l) inputs," \
    "$(grep -ho 'MERGE-OUTER: [0-9]* new files with [0-9]* new features' "$work/merge.log" | tail -n 1)"
}

if [ $merge -eq 1 ]; then
  for name in "${targets[@]}"; do merge_one "$name"; done
  exit 0
fi

export -f run_one seeds max_len program
export root build shared seconds
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'
