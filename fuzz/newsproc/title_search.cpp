// SPDX-License-Identifier: GPL-3.0-or-later
// The title search on an arbitrary page; the first line is the expected title. An accepted
// run lies where it says and is no longer than a run may be.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "first_line.h"
#include "newsproc/title_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [title, page] = SplitFirstLine(data, size);
  quorlane::CSilentDiagnostics sink;
  const auto run = quorlane::FindTitleRun(page, title, sink);
  if (!run) return 0;
  if (run->text.empty() || run->text.size() > quorlane::kLongestTitleRun) std::abort();
  if (run->last < run->first || page.substr(run->first, run->last - run->first + 1) != run->text)
    std::abort();
  if (run->first == 0 || page[run->first - 1] != '>' || run->last + 1 >= page.size() ||
      page[run->last + 1] != '<') {
    std::abort();
  }
  return 0;
}
