// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/http_response.h"

#include <algorithm>
#include <cstdlib>

#include "base/ascii.h"

namespace quorlane {

bool HttpResponse::TakeHeaderLine(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    // A new response begins (after a followed redirection): only its own headers and body count.
    rawHeaders.assign(line);
    body.clear();
    headersComplete = false;
    const size_t space = line.find(' ');
    // "HTTP/1.1 304 Not Modified" has its first space at 8, so characters 9 to 11 give 304.
    // Without a space or digits the status is 0.
    status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    return false;
  }
  rawHeaders.append(line);
  if (line == "\r\n" || line == "\n") {
    headersComplete = true;
    return true;
  }
  return false;
}

bool HttpResponse::TakeBody(std::string_view piece) {
  // With a cap of 100 and 90 bytes held, a piece of 10 fits and one of 11 is refused whole. The
  // min keeps the subtraction from wrapping below zero.
  if (piece.size() > bodyCap - std::min(bodyCap, body.size())) {
    overCap = true;
    return false;
  }
  body.append(piece);
  return true;
}

std::string HttpResponse::HeaderValue(std::string_view name) const {
  std::string_view value;
  std::string_view block = rawHeaders;
  for (size_t at = 0; at < block.size();) {
    const size_t end = std::min(block.find('\n', at), block.size());
    const std::string_view line = block.substr(at, end - at);
    at = end + 1;
    // The length test comes first so that line[name.size()] stays in range.
    if (line.size() <= name.size() || line[name.size()] != ':' || !MatchesNoCase(line, 0, name)) continue;
    value = line.substr(name.size() + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && static_cast<unsigned char>(value.back()) <= 0x20) value.remove_suffix(1);
  }
  return std::string(value);
}

bool HttpResponse::IsRedirect() const {
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
  std::string_view block = rawHeaders;
  for (size_t at = 0; at < block.size();) {
    const size_t end = std::min(block.find('\n', at), block.size());
    if (MatchesNoCase(block.substr(at, end - at), 0, "location:")) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace quorlane
