// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorlane {

// The charset parameter of a Content-Type header value, lowercased and unquoted; empty when
// there is none.
std::string ContentTypeCharset(std::string_view contentType);

// Whether a charset name stands for code page 936 (gb2312 and its aliases and supersets that
// the code page 936 table reads).
bool IsCodePage936(std::string_view charset);

// The charset of a web page: the one of its Content-Type, else the one its byte order mark
// shows, else the one a meta element declares in the first 4 KB; lowercased, empty when
// nothing names one.
std::string PageCharset(std::string_view page, std::string_view contentType);

// UTF-8 text changed on its way to code page 936 (Traditional Chinese made Simplified, say).
using Utf8Rewrite = std::function<std::string(std::string_view)>;

// The page in code page 936. A page in another charset that iconv knows is converted: every
// character outside code page 936 becomes a numeric character reference, and the charset of
// its meta elements is rewritten to gb2312. Any other page is returned unchanged. A rewrite
// changes the converted page's UTF-8 text; a page already in code page 936 never reaches it.
std::string PageToCodePage936(std::string_view page, std::string_view contentType,
                              const Utf8Rewrite& rewrite = {});

// A feed whose byte order mark shows UTF-16, or whose XML declaration names an encoding that
// neither UTF-8 nor the code page 936 table reads, converted to UTF-8 with a declaration that
// says so. Empty for any other document, which is read as it is. With a rewrite, every feed
// read as UTF-8 comes back rewritten; one in code page 936 is still read as it is.
std::optional<std::string> FeedConvertedToUtf8(std::string_view document, const Utf8Rewrite& rewrite = {});

// The length of the UTF-8 sequence at text[at] and its code point; 0 when it is not one.
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& codePoint);

}  // namespace quorlane
