// SPDX-License-Identifier: GPL-3.0-or-later
// The text tools on a generated 1 MB portal page: navigation tables, headline link lists,
// 1,000 small mostly-markup tables (each in a frame table) and one long article.
#include <benchmark/benchmark.h>

#include <string>

#include "base/codepage.h"
#include "base/diagnostics.h"
#include "newsproc/boilerplate.h"
#include "newsproc/harvest_links.h"
#include "newsproc/html2text.h"
#include "newsproc/title_search.h"

namespace quorlane {
namespace {

constexpr size_t kPageBytes = 1 << 20;

std::string Headline(int n) {
  return Utf8ToGb("国务院召开常务会议研究部署第") + std::to_string(n) + Utf8ToGb("项工作");
}

std::string ListItem(int n) {
  return "<li><a href=\"http://www.portal.cn/2026-12/18/content_" + std::to_string(n) +
         ".htm\" target=_blank>" + Headline(n) + "</a></li>\n";
}

std::string NavigationTable(int n) {
  std::string table = "<table width=\"100%\" class=\"nav\"><tr>";
  for (int i = 0; i < 20; ++i) {
    table += "<td><a href=\"http://www.portal.cn/channel" + std::to_string(n * 20 + i) + "/\">" +
             Utf8ToGb("栏目") + "</a></td>";
  }
  return table + "</tr></table>\n";
}

// An advertisement table inside a frame table: the inner one goes first, then the frame.
std::string SmallTable(int n) {
  return "<table width=130><tr><td><table border=0 cellpadding=0><tr><td><a "
         "href=\"http://ad.portal.cn/click?id=" +
         std::to_string(n) + "\"><img src=\"http://img.portal.cn/ad" + std::to_string(n) +
         ".gif\" width=120 height=60></a></td></tr></table></td></tr></table>\n";
}

std::string Article() {
  std::string text;
  const std::string sentence =
      Utf8ToGb("记者从有关部门获悉，今年以来各地认真落实各项政策措施，经济运行总体平稳。");
  while (text.size() < 200 * 1024) text += "<p>" + sentence + sentence + "</p>\n";
  return "<table width=760><tr><td class=article>" + std::string(kTitleMarker) + Headline(0) +
         "</FONT></B></CENTER>" + text + "</td></tr></table>\n";
}

const std::string& PortalPage() {
  static const std::string page = [] {
    std::string html =
        "<html><head><title>" + Utf8ToGb("新闻中心") + "</title><script>var x=1;</script></head>";
    html += "<body bgcolor=white leftmargin=0>\n";
    for (int i = 0; i < 10; ++i) html += NavigationTable(i);
    int item = 1;
    for (int i = 0; i < 1000; ++i) {
      html += SmallTable(i);
      html += "<ul>" + ListItem(item) + ListItem(item + 1) + "</ul>\n";
      item += 2;
      if (i == 500) html += Article();
    }
    while (html.size() < kPageBytes - 64) html += ListItem(item++);
    return html + "</body></html>";
  }();
  return page;
}

void BM_Html2Text(benchmark::State& state) {
  CSilentDiagnostics sink;
  std::string text;
  for (auto _ : state) {
    html2text(PortalPage(), text, sink);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PortalPage().size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Html2Text)->Unit(benchmark::kMillisecond);

// A hostile page of 1 MB: runs of six links, each run followed by a little text, so that the
// leading-link pass removes one run after another.
const std::string& LinkRunsPage() {
  static const std::string page = [] {
    std::string html = "<html><body>";
    while (html.size() < kPageBytes) html += "<a>x</a><a>x</a><a>x</a><a>x</a><a>x</a><a>x</a>>visible-text";
    return html;
  }();
  return page;
}

template <void (*Pass)(std::string&), const std::string& (*Page)() = PortalPage>
void BM_Boilerplate(benchmark::State& state) {
  std::string html;
  for (auto _ : state) {
    state.PauseTiming();
    html = Page();
    state.ResumeTiming();
    Pass(html);
    benchmark::DoNotOptimize(html.data());
  }
  state.counters["bytes_left"] = static_cast<double>(html.size());
}
BENCHMARK(BM_Boilerplate<FilterBoilerplate>)->Name("BM_FilterBoilerplate")->Unit(benchmark::kMillisecond);
// The two passes that remove tables and cells, each alone on the unfiltered page.
BENCHMARK(BM_Boilerplate<RemoveBoilerplateTables>)->Name("BM_TablePass")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Boilerplate<RemoveMarkupCells>)->Name("BM_CellPass")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Boilerplate<FilterBoilerplate, LinkRunsPage>)
    ->Name("BM_FilterBoilerplateLinkRuns")
    ->Unit(benchmark::kMillisecond);

void BM_TitleSearch(benchmark::State& state) {
  // A headline that is on no run: the walk looks at every run of the page.
  CSilentDiagnostics sink;
  const std::string absent = Utf8ToGb("这个标题不在页面上出现过");
  for (auto _ : state) benchmark::DoNotOptimize(FindTitleRun(PortalPage(), absent, sink));
}
BENCHMARK(BM_TitleSearch)->Unit(benchmark::kMillisecond);

void BM_HarvestLinks(benchmark::State& state) {
  int64_t links = 0;
  CSilentDiagnostics sink;
  for (auto _ : state) {
    HarvestLinks(
        "http://www.portal.cn/", "http://www.portal.cn/news/list.htm", PortalPage(),
        [&](std::string_view, std::string_view, std::string_view, std::string_view) { ++links; }, sink,
        std::chrono::milliseconds(0));
  }
  state.SetItemsProcessed(links);
}
BENCHMARK(BM_HarvestLinks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlane

BENCHMARK_MAIN();
