// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/traditional_chinese.h"

#include <opencc/SimpleConverter.hpp>

#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "feeds/charset.h"
#include "feeds/xml_reader.h"

namespace quorlane {

namespace {

// Traditional news has a fifth to nearly half of its Chinese characters in forms that t2s
// changes (the commonest characters are shared by both), Simplified news under one in twenty;
// a share of 0.15 is reached once about half of a text is Traditional.
constexpr double kMostlyTraditional = 0.15;
// Fewer Chinese characters than a few headlines hold say too little to suggest anything.
constexpr size_t kMinimumChinese = 50;

struct ConversionEntry {
  ChineseConversion conversion;
  std::string_view name;
};

constexpr ConversionEntry kConversions[] = {{ChineseConversion::kT2s, "t2s"},
                                            {ChineseConversion::kTw2s, "tw2s"},
                                            {ChineseConversion::kTw2sp, "tw2sp"},
                                            {ChineseConversion::kHk2s, "hk2s"}};

bool IsChinese(uint32_t codePoint) {
  return (codePoint >= 0x3400 && codePoint <= 0x4DBF) || (codePoint >= 0x4E00 && codePoint <= 0x9FFF) ||
         (codePoint >= 0xF900 && codePoint <= 0xFAFF) || (codePoint >= 0x20000 && codePoint <= 0x3134F);
}

// How often each Chinese character occurs in UTF-8 text.
std::map<uint32_t, size_t> ChineseCharacterCounts(std::string_view utf8) {
  std::map<uint32_t, size_t> counts;
  for (size_t at = 0; at < utf8.size();) {
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, at, codePoint);
    if (length > 0 && IsChinese(codePoint)) ++counts[codePoint];
    at += length > 0 ? length : 1;
  }
  return counts;
}

// Whether t2s changes each character, from one conversion of them all: a character a line, so
// that no phrase spans two of them.
template <typename CodePoints>
std::vector<bool> ChangedCharacters(const CodePoints& codePoints) {
  std::string characters;
  for (const uint32_t codePoint : codePoints) {
    AppendUtf8(characters, codePoint);
    characters.push_back('\n');
  }
  const std::string converted = ToSimplified(characters, ChineseConversion::kT2s);
  std::vector<bool> changed;
  size_t at = 0;
  for (const uint32_t codePoint : codePoints) {
    const size_t end = converted.find('\n', at);
    std::string original;
    AppendUtf8(original, codePoint);
    changed.push_back(std::string_view(converted).substr(at, end - at) != original);
    at = end == std::string::npos ? converted.size() : end + 1;
  }
  return changed;
}

// The basic plane's ideographs, where nearly all news text is, are classified once for the
// process, so measuring a refresh's items costs a lookup per character; none for the rest.
constexpr uint32_t kTableStart = 0x3400;
constexpr uint32_t kTableEnd = 0xFB00;

std::optional<bool> ChangedByT2s(uint32_t codePoint) {
  if (codePoint < kTableStart || codePoint >= kTableEnd) return std::nullopt;
  static const std::vector<bool> table = [] {
    std::vector<uint32_t> all;
    for (uint32_t c = kTableStart; c < kTableEnd; ++c) {
      if (IsChinese(c)) all.push_back(c);
    }
    const std::vector<bool> changed = ChangedCharacters(all);
    std::vector<bool> byCodePoint(kTableEnd - kTableStart);
    for (size_t i = 0; i < all.size(); ++i) byCodePoint[all[i] - kTableStart] = changed[i];
    return byCodePoint;
  }();
  return table[codePoint - kTableStart];
}

}  // namespace

std::string_view ChineseConversionName(ChineseConversion conversion) {
  for (const ConversionEntry& entry : kConversions) {
    if (entry.conversion == conversion) return entry.name;
  }
  return {};
}

std::optional<ChineseConversion> ChineseConversionNamed(std::string_view name) {
  for (const ConversionEntry& entry : kConversions) {
    if (entry.name == name) return entry.conversion;
  }
  return std::nullopt;
}

CChineseConverter::CChineseConverter(const std::string& config) {
  try {
    converter_ = std::make_unique<const opencc::SimpleConverter>(config);
  } catch (const std::exception& e) {
    // OpenCC names the file it could not read.
    error_ = "OpenCC cannot open " + config + ": " + e.what();
  }
}

CChineseConverter::~CChineseConverter() = default;

std::string CChineseConverter::Convert(std::string_view utf8) const {
  if (!converter_) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  size_t start = 0;
  // OpenCC throws on bytes that are no UTF-8 and stops at NUL, so it sees only the stretches
  // between them.
  const auto convertStretch = [&](size_t end) {
    if (end == start) return;
    try {
      out += converter_->Convert(utf8.data() + start, end - start);
    } catch (const std::exception&) {
      out.append(utf8.substr(start, end - start));
    }
  };
  for (size_t at = 0; at < utf8.size();) {
    uint32_t codePoint = 0;
    const size_t length = DecodeUtf8(utf8, at, codePoint);
    if (length > 0 && codePoint != 0) {
      at += length;
      continue;
    }
    convertStretch(at);
    out.push_back(utf8[at]);
    start = ++at;
  }
  convertStretch(utf8.size());
  return out;
}

const CChineseConverter& SharedChineseConverter(ChineseConversion conversion) {
  static std::array<std::once_flag, std::size(kConversions)> opened;
  static std::array<std::unique_ptr<const CChineseConverter>, std::size(kConversions)> converters;
  const auto index = static_cast<size_t>(conversion);
  std::call_once(opened.at(index), [&] {
    converters.at(index) =
        std::make_unique<const CChineseConverter>(std::string(ChineseConversionName(conversion)) + ".json");
  });
  return *converters.at(index);
}

std::string ToSimplified(std::string_view utf8, ChineseConversion conversion) {
  return SharedChineseConverter(conversion).Convert(utf8);
}

TraditionalShare MeasureTraditional(std::string_view storedGb) {
  const std::map<uint32_t, size_t> counts =
      ChineseCharacterCounts(DecodeXmlEntities(GbToUtf8(storedGb), '\0', XmlEncoding::kUtf8));
  TraditionalShare share;
  std::map<uint32_t, size_t> rare;
  for (const auto& [codePoint, count] : counts) {
    share.chinese += count;
    if (const std::optional<bool> changed = ChangedByT2s(codePoint)) {
      if (*changed) share.traditional += count;
    } else {
      rare.emplace(codePoint, count);
    }
  }
  for (const auto& [codePoint, count] : rare) {
    if (ChangedCharacters(std::array{codePoint}).front()) share.traditional += count;
  }
  return share;
}

bool IsMostlyTraditional(const TraditionalShare& share) {
  return share.chinese >= kMinimumChinese && share.Share() >= kMostlyTraditional;
}

}  // namespace quorlane
