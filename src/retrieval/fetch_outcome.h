// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

#include "base/fetch_outcome.h"
#include "retrieval/http_response.h"
#include "retrieval/url_parts.h"

namespace quorlane {

// The outcome of a transfer that ended with result after elapsed; a response that arrived whole
// with a status outside 2xx is kHttpStatus.
FetchOutcome MakeFetchOutcome(CURLcode result, const HttpResponse& response, const UrlParts& parts,
                              std::chrono::steady_clock::duration elapsed);
// The reason phrase of the status line that opens a raw header block.
std::string StatusLineText(std::string_view rawHeaders);

}  // namespace quorlane
