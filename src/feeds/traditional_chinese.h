// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace opencc {
class SimpleConverter;
}

namespace quorlane {

// Traditional Chinese read as Simplified with OpenCC. Knows nothing of channels or settings:
// the caller picks a conversion and hands over UTF-8 text, or measures stored text.

// OpenCC's configurations from Traditional to Simplified. t2s takes the common standard, tw2s
// and hk2s also the Taiwan and Hong Kong character variants, tw2sp Taiwan's words besides
// (軟體 becomes 软件, 滑鼠 鼠标).
enum class ChineseConversion { kT2s, kTw2s, kTw2sp, kHk2s };

// The conversion's name as settings write it ("t2s"), and the conversion such a name names.
std::string_view ChineseConversionName(ChineseConversion conversion);
std::optional<ChineseConversion> ChineseConversionNamed(std::string_view name);

// One OpenCC converter. Building one reads its dictionaries, so it is made once and kept.
// Converting is const and keeps no state between calls (OpenCC's dictionaries are read-only
// tries, each lookup with its own cursor), so any number of threads may convert at once.
class CChineseConverter {
 public:
  // Opens an OpenCC configuration: a file name ("t2s.json") looked up in OpenCC's data folder,
  // or a path. A configuration or dictionary that cannot be read leaves Error() set.
  explicit CChineseConverter(const std::string& config);
  ~CChineseConverter();
  CChineseConverter(const CChineseConverter&) = delete;
  CChineseConverter& operator=(const CChineseConverter&) = delete;

  // Empty once the configuration opened; else what went wrong, for the user to read.
  const std::string& Error() const { return error_; }

  // The UTF-8 text converted. Bytes that are no UTF-8, and NUL, are kept as they stand and the
  // text around them converted; without a converter the text comes back unchanged.
  std::string Convert(std::string_view utf8) const;

 private:
  std::unique_ptr<const opencc::SimpleConverter> converter_;
  std::string error_;
};

// The converter of a conversion, opened on first use and shared from then on, from any thread.
// A failed opening is kept as well: its Error() says why every time.
const CChineseConverter& SharedChineseConverter(ChineseConversion conversion);

// UTF-8 text with its Traditional characters made Simplified: what a channel that converts
// does between reading a document as UTF-8 and converting it to GB2312. The text comes back
// unchanged when OpenCC's data is missing (the shared converter's Error() says so).
std::string ToSimplified(std::string_view utf8, ChineseConversion conversion);

// How Traditional a stored text is: of its Chinese characters, whether kept as GB2312 bytes or
// as numeric references, how many t2s turns into another character.
struct TraditionalShare {
  size_t chinese = 0;
  size_t traditional = 0;

  double Share() const { return chinese == 0 ? 0.0 : static_cast<double>(traditional) / chinese; }
  TraditionalShare& operator+=(const TraditionalShare& other) {
    chinese += other.chinese;
    traditional += other.traditional;
    return *this;
  }
};

// Measures GB2312 text as the store keeps it (code page 936 with numeric references for the
// characters it lacks). Counts no Traditional character when t2s's data is missing.
TraditionalShare MeasureTraditional(std::string_view storedGb);

// Whether text measured so is mostly Traditional, and a channel should be offered conversion.
bool IsMostlyTraditional(const TraditionalShare& share);

}  // namespace quorlane
