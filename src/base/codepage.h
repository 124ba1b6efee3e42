// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorlane {

// Code page 936 (GB2312 as Windows extends it). Codes below 0x100 are single bytes; a
// double-byte code is lead byte * 256 + trail byte. Both lookups take constant time.
int32_t GbCodeToUnicode(uint16_t code);       // -1 when the code is not mapped
int32_t UnicodeToGbCode(uint32_t codePoint);  // -1 when the code point is not mapped

// UTF-8 (RFC 2279 forms of one to six bytes) to GB2312 bytes. Ends at the first invalid or
// cut sequence, keeping what was converted before it; code points without a GB2312 code
// (everything above U+FFFF among them) give no output.
std::string Utf8ToGb(std::string_view utf8);
// The same conversion appended to out.
void AppendUtf8AsGb(std::string& out, std::string_view utf8);

// GB2312 bytes to UTF-8 for display. An unmapped or cut sequence becomes U+FFFD.
std::string GbToUtf8(std::string_view gb);

// The longest start of GB2312 text that has at most maxBytes bytes and ends on a whole
// character (a byte of 0x81 or above leads a two-byte character).
std::string_view GbPrefix(std::string_view gb, size_t maxBytes);

// Appends the UTF-8 form of a code point below 0x110000.
void AppendUtf8(std::string& out, uint32_t codePoint);
// Appends the GB2312 bytes of a code point; nothing when it has no code.
void AppendGbCharacter(std::string& out, uint32_t codePoint);

// GB2312 text without GB18030's four-byte sequences (a lead byte, a digit, a lead byte, a digit),
// which code page 936 does not hold; every other byte stays as it is.
std::string WithoutFourByteSequences(std::string_view gb);
// The same text appended to out.
void AppendWithoutFourByteSequences(std::string& out, std::string_view gb);

}  // namespace quorlane
