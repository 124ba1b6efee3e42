// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorlane {

// Whether a reference begins with a scheme (RFC 3986: a letter, then letters, digits, '+', '-' or
// '.', then ':'), which makes it absolute.
bool IsAbsoluteUrl(std::string_view reference);

// A reference resolved against a base address (RFC 3986). An absolute reference, and any
// reference when the base is no absolute http(s) address, is returned unchanged.
std::string ResolveUrl(std::string_view base, std::string_view reference);

// The one form of the addresses that name the same page: without fragment, dot segments
// resolved, scheme and host in lower case; path, query and user part keep their case. An
// address that cannot be read as an absolute URL is returned unchanged.
std::string NormalizeUrl(std::string_view url);

}  // namespace quorlane
