// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/url_parts.h"

#include "base/ascii.h"
#include "retrieval/curl_handles.h"

namespace quorlane {

namespace {

// A part that the URL lacks comes back as nothing, which callers must tell apart from an empty
// one.
std::optional<std::string> UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::nullopt;
  // Owned before the copy is made, so the text libcurl allocated is not lost if the string's
  // constructor throws.
  CurlText owned(text);
  return std::string(owned.get());
}

// The URL as libcurl reads it: white space around it goes and a space inside becomes "%20".
CurlUrl ParsedUrl(std::string_view url) {
  CurlUrl handle(curl_url());
  if (!handle) return handle;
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
  // With no flags libcurl refuses a text without a scheme, or with one it does not support. The
  // handle is then reset, and callers read a null handle as an unusable URL.
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) handle.reset();
  return handle;
}

}  // namespace

std::optional<UrlParts> SplitUrl(std::string_view url) {
  const CurlUrl handle = ParsedUrl(url);
  if (!handle) return std::nullopt;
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
  // libcurl has already checked that the port is a number of at most 65535, so neither the
  // conversion nor the cast can fail or lose digits.
  parts.port = static_cast<uint16_t>(std::stoul(*port));
  parts.objectPath = path->empty() ? "/" : std::move(*path);
  // The query comes without its question mark, which is put back: "/a" and "x=1" give "/a?x=1".
  if (auto query = UrlPart(handle.get(), CURLUPART_QUERY)) parts.objectPath += "?" + *query;
  return parts;
}

bool UrlCredentials(std::string_view url, Credentials& credentials) {
  const CurlUrl handle = ParsedUrl(url);
  if (!handle) return false;
  std::optional<std::string> name = UrlPart(handle.get(), CURLUPART_USER, CURLU_URLDECODE);
  std::optional<std::string> password = UrlPart(handle.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
  // Returns before anything is written, so the caller's credentials keep their old values.
  if (!name && !password) return false;
  credentials.name = name ? std::move(*name) : std::string();
  credentials.password = password ? std::move(*password) : std::string();
  return true;
}

bool IsHttpService(InternetService service) {
  return service == InternetService::kHttp || service == InternetService::kHttps;
}

std::string RequestUrl(const UrlParts& parts) {
  const char* scheme = parts.service == InternetService::kHttps ? "https://" : "http://";
  return scheme + parts.server + ":" + std::to_string(parts.port) + parts.objectPath;
}

}  // namespace quorlane
