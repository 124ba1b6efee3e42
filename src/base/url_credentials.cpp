// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/url_credentials.h"

namespace quorlane {

std::string MaskUrlPassword(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const size_t start = scheme + 3;
  const std::string_view authority = url.substr(start, url.find_first_of("/?#", start) - start);
  // The last '@' ends the user part, so that a password written with an '@' of its own is
  // hidden whole.
  const size_t at = authority.rfind('@');
  const size_t colon = at == std::string_view::npos ? at : authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(url);
  std::string masked(url.substr(0, start + colon + 1));
  masked.append("***").append(url.substr(start + at));
  return masked;
}

}  // namespace quorlane
