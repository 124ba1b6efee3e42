#pragma once

#include <string>
#include <string_view>

namespace quorlane {

// A reference resolved against a base address (RFC 3986). An absolute reference, and any
// reference when the base is no absolute http(s) address, is returned unchanged.
std::string ResolveUrl(std::string_view base, std::string_view reference);

}  // namespace quorlane
