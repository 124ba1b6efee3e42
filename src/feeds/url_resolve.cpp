/*
 * Resolves a reference by letting libcurl's URL parser apply it to the base; whenever a step
 * fails, the reference comes back as given.
 */
#include "feeds/url_resolve.h"

#include <curl/curl.h>

#include <memory>

namespace quorlane {

namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

}  // namespace

std::string ResolveUrl(std::string_view base, std::string_view reference) {
  std::string resolved(reference);
  std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url || base.empty()) return resolved;
  const std::string baseText(base);
  // Without flags the parser guesses no scheme, so a base lacking one fails here.
  if (curl_url_set(url.get(), CURLUPART_URL, baseText.c_str(), 0) != CURLUE_OK) return resolved;
  // Setting a relative URL over an absolute one resolves it against that one.
  if (curl_url_set(url.get(), CURLUPART_URL, resolved.c_str(), 0) != CURLUE_OK) return resolved;
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return resolved;
  // The text belongs to libcurl's allocator, hence the copy before curl_free.
  resolved = text;
  curl_free(text);
  return resolved;
}

}  // namespace quorlane
