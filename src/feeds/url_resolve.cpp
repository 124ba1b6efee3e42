// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/url_resolve.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "base/ascii.h"

namespace quorlane {

namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// One part of the URL as libcurl writes it; false when it cannot.
[[nodiscard]] bool UrlPartText(CURLU* url, CURLUPart part, std::string& text) {
  char* got = nullptr;
  if (curl_url_get(url, part, &got, 0) != CURLUE_OK) return false;
  text = got;
  curl_free(got);
  return true;
}

}  // namespace

bool IsAbsoluteUrl(std::string_view reference) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const size_t colon = reference.find(':');
  if (colon == 0 || colon == std::string_view::npos || !letter(reference[0])) return false;
  return std::all_of(
      reference.begin() + 1, reference.begin() + static_cast<std::ptrdiff_t>(colon),
      [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; });
}

std::string ResolveUrl(std::string_view base, std::string_view reference) {
  std::string resolved(reference);
  // libcurl would write an absolute reference in its own form.
  if (IsAbsoluteUrl(reference)) return resolved;
  CurlUrl url(curl_url());
  if (!url || base.empty()) return resolved;
  const std::string baseText(base);
  if (curl_url_set(url.get(), CURLUPART_URL, baseText.c_str(), 0) != CURLUE_OK) return resolved;
  // Setting a relative URL over an absolute one resolves it against that one.
  if (curl_url_set(url.get(), CURLUPART_URL, resolved.c_str(), 0) != CURLUE_OK) return resolved;
  std::string whole;
  return UrlPartText(url.get(), CURLUPART_URL, whole) ? whole : resolved;
}

std::string NormalizeUrl(std::string_view url) {
  std::string text(url);
  CurlUrl parsed(curl_url());
  // libcurl lowers the scheme and resolves the dot segments as it reads the URL. Spaces are
  // kept as written: the download sends them encoded.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return text;
  }
  std::string host;
  if (!UrlPartText(parsed.get(), CURLUPART_HOST, host)) return text;
  host = AsciiLowercase(host);
  std::string normalized;
  if (curl_url_set(parsed.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(parsed.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK ||
      !UrlPartText(parsed.get(), CURLUPART_URL, normalized)) {
    return text;
  }
  return normalized;
}

}  // namespace quorlane
