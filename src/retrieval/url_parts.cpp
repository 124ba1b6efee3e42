/*
 * Takes a URL apart with libcurl's URL parser and puts a request URL together again from the
 * parts. SplitUrl yields nothing if any required part is missing, so callers never see a
 * half-filled result. UrlWithoutCredentials works on the text alone and also accepts strings that
 * do not parse.
 */
#include "retrieval/url_parts.h"

#include "base/ascii.h"
#include "retrieval/curl_handles.h"

namespace quorlane {

namespace {

std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::nullopt;
  // The text was allocated by libcurl, so it is owned at once and freed even if the copy below
  // throws.
  CurlText owned(text);
  return std::string(owned.get());
}

}  // namespace

std::optional<UrlParts> SplitUrl(std::string_view url) {
  CurlUrl handle(curl_url());
  if (!handle) return std::nullopt;
  // libcurl's own encoding would write a space in the query as '+' and escape every byte above
  // ASCII as well, so only the spaces are written here.
  std::string text;
  for (const char c : TrimmedWhiteSpace(url)) {
    if (c == ' ') {
      text += "%20";
    } else {
      text.push_back(c);
    }
  }
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto scheme = UrlPart(handle.get(), CURLUPART_SCHEME);
  auto host = UrlPart(handle.get(), CURLUPART_HOST);
  // The flag supplies the scheme's usual port when the URL names none, such as 443 for https.
  auto port = UrlPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  auto path = UrlPart(handle.get(), CURLUPART_PATH);
  if (!scheme || !host || !port || !path) return std::nullopt;
  UrlParts parts;
  if (*scheme == "http") {
    parts.service = InternetService::kHttp;
  } else if (*scheme == "https") {
    parts.service = InternetService::kHttps;
  } else if (*scheme == "ftp") {
    parts.service = InternetService::kFtp;
  } else if (*scheme == "gopher") {
    parts.service = InternetService::kGopher;
  } else {
    parts.service = InternetService::kOther;
  }
  parts.server = std::move(*host);
  parts.port = static_cast<uint16_t>(std::stoul(*port));
  parts.objectPath = path->empty() ? "/" : std::move(*path);
  // libcurl returns the query without its "?", so it is put back: path "/a" and query "q=1" become
  // "/a?q=1".
  if (auto query = UrlPart(handle.get(), CURLUPART_QUERY)) parts.objectPath += "?" + *query;
  return parts;
}

std::string UrlWithoutCredentials(std::string_view url) {
  const size_t authority = url.find("://");
  const size_t at = url.find('@', authority == std::string_view::npos ? 0 : authority + 3);
  // An "@" counts only before the first "/", "?" or "#" after the scheme. In "host/a@b" it belongs
  // to the path, and the URL is returned unchanged.
  if (authority == std::string_view::npos || at == std::string_view::npos ||
      url.substr(authority + 3, at - authority - 3).find_first_of("/?#") != std::string_view::npos) {
    return std::string(url);
  }
  return std::string(url.substr(0, authority + 3)) + std::string(url.substr(at + 1));
}

bool IsHttpService(InternetService service) {
  return service == InternetService::kHttp || service == InternetService::kHttps;
}

std::string RequestUrl(const UrlParts& parts) {
  // Any service but kHttps is written as http, so ftp or gopher parts have to be ruled out with
  // IsHttpService beforehand.
  const char* scheme = parts.service == InternetService::kHttps ? "https://" : "http://";
  return scheme + parts.server + ":" + std::to_string(parts.port) + parts.objectPath;
}

}  // namespace quorlane
