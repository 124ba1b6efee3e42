// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorlane {

// What the server answered to one request: the latest header block exactly as it was written,
// its status code and the body, at most bodyCap bytes.
struct HttpResponse {
  explicit HttpResponse(size_t cap) : bodyCap(cap) {}

  long status = 0;
  bool headersComplete = false;
  bool overCap = false;  // a piece was refused for the cap
  std::string rawHeaders;
  std::string body;
  size_t bodyCap;

  // Takes one header line; true when it ends a header block.
  bool TakeHeaderLine(std::string_view line);
  // False when the piece would take the body over its cap.
  bool TakeBody(std::string_view piece);
  // The value of the latest header line of that name (letter case ignored), without the white
  // space around it; empty when there is none.
  std::string HeaderValue(std::string_view name) const;
  // A redirection status with a location that libcurl follows when told to.
  bool IsRedirect() const;
  // Whether the server answered the request (its final header block arrived), even if the
  // transfer failed afterwards.
  bool Answered(bool followsRedirects) const {
    return headersComplete && !(followsRedirects && IsRedirect());
  }
};

}  // namespace quorlane
