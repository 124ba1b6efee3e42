// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "base/diagnostics.h"

namespace quorlane {

// Starts the download of one harvested article: title is the anchor text (the headline the
// page must carry), publicationTime is empty (the page is dated from its own text).
using StartDownloadFn = std::function<void(std::string_view title, std::string_view source,
                                           std::string_view url, std::string_view publicationTime)>;

// Size of the buffer the base of a relative link is built in, terminator included. A page
// whose base does not fit yields only its absolute links.
inline constexpr size_t kBaseUrlBufferSize = 240;

// The most links one page starts, so that its pauses cost seconds, not the whole cycle.
inline constexpr size_t kMostLinksPerPage = 1000;

// Walks the anchors of a portal page fetched from pageUrl and starts a download for every link
// whose text, trimmed, is 9 to 128 bytes long and whose URL, in the form NormalizeUrl gives it,
// names an article file, waiting pause after each start so that the workers are not started
// all at once. Every job it starts has a title. Links beyond the first kMostLinksPerPage are
// counted into diagnostics instead.
void HarvestLinks(std::string_view source, std::string_view pageUrl, std::string_view page,
                  const StartDownloadFn& startDownload, DiagnosticsSink& diagnostics = DefaultDiagnostics(),
                  std::chrono::milliseconds pause = std::chrono::milliseconds(10));

// True when url names a file below a site, other than an index or default page.
bool IsArticleLink(std::string_view url);

}  // namespace quorlane
