// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/credentials.h"

namespace quorlane {

// Service types that the URL splitter reports.
enum class InternetService : uint32_t {
  kUnknown = 0,
  kFtp = 1,
  kGopher = 2,
  kHttp = 3,
  kHttps = 4,
  kOther = 5
};

struct UrlParts {
  InternetService service = InternetService::kUnknown;
  std::string server;
  std::string objectPath;  // path and query, beginning with "/"
  uint16_t port = 0;
};

// Splits an absolute URL; nothing when it cannot be split. White space around it is no part of it
// and a space inside it is sent as "%20". User name, password and fragment are dropped.
[[nodiscard]] std::optional<UrlParts> SplitUrl(std::string_view url);
bool IsHttpService(InternetService service);
// The user name and password written in an absolute URL, percent-decoded; false when it has
// neither. A name without a password gives an empty password, as libcurl sends it.
[[nodiscard]] bool UrlCredentials(std::string_view url, Credentials& credentials);
// The URL that a request for the parts goes to: their own scheme, server, port and object path.
std::string RequestUrl(const UrlParts& parts);

}  // namespace quorlane
