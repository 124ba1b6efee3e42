// SPDX-License-Identifier: GPL-3.0-or-later
#include "feeds/traditional_chinese.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "feeds/charset.h"
#include "feeds/feed_items.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

// Checks the conversion of Traditional Chinese text to Simplified, the measure of how Traditional
// a text is, and both together on feeds and pages being read. Conversion works on UTF-8, while the
// measure takes text already in code page 936, so the tests pass their samples through Utf8ToGb or
// numeric references first. The fixture looks up the shared converter for the four listed
// conversions before a test body runs, and the tests then reach the same converters through
// ToSimplified or SharedChineseConverter. The last test follows the whole path: encoded document,
// UTF-8 with an optional rewrite, feed reader, sink, measure.
constexpr ChineseConversion kAllConversions[] = {ChineseConversion::kT2s, ChineseConversion::kTw2s,
                                                 ChineseConversion::kTw2sp, ChineseConversion::kHk2s};

// Each conversion's data must be there: install-deps installs it, and a missing one fails here.
class TraditionalChineseTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps gtest from running the test body, so absent data is reported as
  // such and not as a list of wrong conversions.
  void SetUp() override {
    for (const ChineseConversion conversion : kAllConversions) {
      ASSERT_EQ(SharedChineseConverter(conversion).Error(), "")
          << "OpenCC's data is missing: run scripts/install-deps.sh (libopencc-data, libopencc1.1)";
    }
  }
};

// Taiwan news: Taiwan's words (滑鼠, 軟體, 資訊) and its 著 beside Hong Kong's 衞 and 敍.
constexpr std::string_view kTaiwanAndHongKong = "他看著屋簷下的雨。衞生署敍述。他用滑鼠打開軟體查看資訊。";
constexpr std::string_view kTaiwanNews =
    "行政院今天召開記者會，說明明年度經濟發展計畫。發言人表示，政府將持續推動產業轉型，協助中小企業導"
    "入數位科技，並擴大對綠色能源的投資。";
constexpr std::string_view kMainlandNews =
    "国务院新闻办公室今天举行发布会，介绍今年前三季度国民经济运行情况。国家统计局新闻发言人表示，我国"
    "经济持续恢复向好，就业形势总体稳定，居民消费价格温和上涨。";

TEST_F(TraditionalChineseTest, EachConfigurationConvertsItsOwnVariants) {
  struct Case {
    ChineseConversion conversion;
    std::string_view name;
    std::string_view simplified;
  };
  // One input tells the four apart. t2s leaves 著 and 簷, tw2s turns them into 着 and 檐, tw2sp also
  // swaps whole words (滑鼠 to 鼠标), and only hk2s changes 衞 and 敍.
  const Case cases[] = {
      {ChineseConversion::kT2s, "t2s", "他看著屋簷下的雨。衞生署敍述。他用滑鼠打开软体查看资讯。"},
      {ChineseConversion::kTw2s, "tw2s", "他看着屋檐下的雨。衞生署敍述。他用滑鼠打开软体查看资讯。"},
      {ChineseConversion::kTw2sp, "tw2sp", "他看着屋檐下的雨。衞生署敍述。他用鼠标打开软件查看信息。"},
      {ChineseConversion::kHk2s, "hk2s", "他看著屋簷下的雨。卫生署叙述。他用滑鼠打开软体查看资讯。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToSimplified(kTaiwanAndHongKong, c.conversion), c.simplified) << c.name;
    EXPECT_EQ(ChineseConversionName(c.conversion), c.name);
    EXPECT_EQ(ChineseConversionNamed(c.name), c.conversion);
  }
  EXPECT_EQ(ChineseConversionNamed("off"), std::nullopt);
}

TEST_F(TraditionalChineseTest, WhatIsNoUtf8AndEmojiAreKept) {
  using namespace std::string_literals;
  // Both fields are std::string built with the s suffix, because a plain char pointer would end at
  // the embedded NUL and cut that case short.
  struct Case {
    std::string text;
    std::string simplified;
  };
  const Case cases[] = {
      {"資訊\xFF資訊"s, "资讯\xFF资讯"s},
      {"資訊\0資訊"s, "资讯\0资讯"s},
      {"\x80資訊\xE8\xB3"s, "\x80资讯\xE8\xB3"s},  // a stray trail byte, a cut sequence at the end
      {"新聞 \xF0\x9F\x98\x80 a&amp;b"s, "新闻 \xF0\x9F\x98\x80 a&amp;b"s},
      {""s, ""s},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToSimplified(c.text, ChineseConversion::kT2s), c.simplified) << c.text;
}

TEST_F(TraditionalChineseTest, MissingDataIsAnErrorAndLeavesTextAlone) {
  const testing::TempDir dir;
  // A configuration of its own that names a dictionary that is not there.
  const std::string config = dir.File("broken.json");
  testing::WriteFileBytes(config, R"({"name": "broken", "segmentation": {"type": "mmseg",
      "dict": {"type": "ocd2", "file": "Missing.ocd2"}}, "conversion_chain": []})");
  // Two ways to fail: a configuration that cannot be found, and one that is found but names an
  // absent dictionary. Either way the error must contain the name passed in, and Convert must hand
  // its input back.
  for (const std::string& name : {std::string("no-such-conversion.json"), config}) {
    const CChineseConverter converter(name);
    EXPECT_NE(converter.Error().find(name), std::string::npos) << converter.Error();
    EXPECT_EQ(converter.Convert(kTaiwanNews), kTaiwanNews);
  }
}

TEST_F(TraditionalChineseTest, OneSharedConverterServesManyThreads) {
  const std::string expected = ToSimplified(kTaiwanAndHongKong, ChineseConversion::kTw2sp);
  // Sized before the threads start, so no element moves and each thread writes only its own slot
  // without a lock.
  std::vector<std::string> results(8);
  std::vector<const CChineseConverter*> converters(results.size());
  {
    // The inner scope matters: jthread joins in its destructor, so all results are written before
    // the checks below read them.
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
      // The index is captured by value, since the loop goes on changing it while the thread runs.
      threads.emplace_back([&, i] {
        // Every conversion in use at once, and the same one from every thread.
        const ChineseConversion conversion = kAllConversions[i % std::size(kAllConversions)];
        for (int round = 0; round < 20; ++round) ToSimplified(kTaiwanNews, conversion);
        converters[i] = &SharedChineseConverter(ChineseConversion::kTw2sp);
        results[i] = converters[i]->Convert(kTaiwanAndHongKong);
      });
    }
  }
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i], expected);
    // Equal addresses show that the threads were given one converter object, not equal copies.
    EXPECT_EQ(converters[i], converters[0]);
  }
}

// What a stored text becomes when its Chinese characters are kept as numeric references.
std::string AsReferences(std::string_view utf8, bool hex) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    uint32_t codePoint = 0;
    // The decoder's return value is the step to the next character. For 資, three bytes long, the
    // code point is 0x8CC7, written as &#x8CC7; or &#36039;.
    at += DecodeUtf8(utf8, at, codePoint);
    // Large enough for any 32-bit value: the longest decimal form, &#4294967295;, takes 13
    // characters and the terminating NUL.
    char reference[16];
    std::snprintf(reference, sizeof reference, hex ? "&#x%X;" : "&#%u;", codePoint);
    out += reference;
  }
  return out;
}

TEST_F(TraditionalChineseTest, DetectorTellsTraditionalFromSimplified) {
  const std::string taiwan(kTaiwanNews);
  const std::string mainland(kMainlandNews);
  struct Case {
    std::string name;
    std::string storedGb;
    double lowest;
    double highest;
    bool mostlyTraditional;
  };
  // The verdict rests on more than the share. 資訊發展 scores 0.75, three characters of four, yet is
  // too short to be called Traditional, while the longer half-and-half text is, at about 0.2. Text
  // with no Chinese must give exactly 0; a NaN from dividing by zero would fail both bounds.
  const Case cases[] = {
      {"Traditional", Utf8ToGb(taiwan), 0.3, 0.5, true},
      {"Traditional as references", AsReferences(taiwan, false) + AsReferences(taiwan, true), 0.3, 0.5, true},
      {"Simplified", Utf8ToGb(mainland + mainland), 0.0, 0.0, false},
      {"Traditional made Simplified", Utf8ToGb(ToSimplified(taiwan, ChineseConversion::kT2s)), 0.0, 0.0,
       false},
      // A Simplified channel that quotes a Traditional headline now and then.
      {"mostly Simplified", Utf8ToGb(mainland + mainland + mainland + "「臺灣經濟發展」"), 0.01, 0.05, false},
      {"half and half", Utf8ToGb(mainland + taiwan), 0.15, 0.25, true},
      {"too little to tell", Utf8ToGb("資訊發展"), 0.75, 0.75, false},
      {"no Chinese", "plain text &#x1F600; &#65;", 0.0, 0.0, false},
  };
  for (const Case& c : cases) {
    const TraditionalShare share = MeasureTraditional(c.storedGb);
    EXPECT_GE(share.Share(), c.lowest) << c.name;
    EXPECT_LE(share.Share(), c.highest) << c.name;
    EXPECT_EQ(IsMostlyTraditional(share), c.mostlyTraditional) << c.name;
  }
  // A channel's items measured one by one add up to the whole.
  TraditionalShare items = MeasureTraditional(Utf8ToGb(mainland));
  // The counts are what add up; shares of separate items could not simply be summed.
  items += MeasureTraditional(Utf8ToGb(taiwan));
  const TraditionalShare whole = MeasureTraditional(Utf8ToGb(mainland + taiwan));
  EXPECT_EQ(items.chinese, whole.chinese);
  EXPECT_EQ(items.traditional, whole.traditional);
}

// The UTF-8 text in Big5, as a Taiwan site sends it.
std::string Big5(std::string_view utf8) {
  iconv_t converter = iconv_open("BIG5", "UTF-8");
  // Two bytes of room per input byte is ample: ASCII stays one byte, and a three-byte UTF-8
  // character becomes two in Big5.
  std::string out(utf8.size() * 2, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* outAt = out.data();
  size_t outLeft = out.size();
  iconv(converter, &in, &inLeft, &outAt, &outLeft);
  iconv_close(converter);
  // iconv stops at a character Big5 lacks and leaves the rest unread, so a nonzero remainder
  // exposes a bad sample.
  EXPECT_EQ(inLeft, 0U) << "not all of it is Big5";
  // Drops the unused tail: 颱風 is 6 bytes in, 12 reserved, 4 written, 8 left over.
  out.resize(out.size() - outLeft);
  return out;
}

class TitleSink final : public FeedItemSink {
 public:
  void StoreFeedItem(std::string_view title, std::string_view, std::string_view, std::string_view,
                     std::string_view description) override {
    // Copies the views into its own string, so the texts outlive the document they were read from.
    // Title and description are joined without a separator, as in the expected string below.
    texts += std::string(title) + std::string(description);
  }
  std::string texts;
};

TEST_F(TraditionalChineseTest, FeedsAndPagesAreStoredSimplifiedOnTheWayIn) {
  const std::string title = "颱風來襲，氣象局發布警報";
  const std::string description = "提醒民眾做好防颱準備，避免前往山區及海邊。";
  const std::string simplifiedGb =
      Utf8ToGb("台风来袭，气象局发布警报提醒民众做好防台准备，避免前往山区及海边。");
  const auto feed = [&](std::string_view encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) +
           "\"?><rss version=\"2.0\"><channel><title>t</title><item><title>" + title +
           "</title><link>http://127.0.0.1/1</link><description>" + description +
           "</description></item></channel></rss>";
  };
  const Utf8Rewrite rewrite = [](std::string_view utf8) {
    return ToSimplified(utf8, ChineseConversion::kTw2s);
  };
  struct Case {
    std::string name;
    std::string document;
  };
  const Case feeds[] = {{"Big5 feed", Big5(feed("big5"))}, {"UTF-8 feed", feed("utf-8")}};
  for (const Case& c : feeds) {
    for (const bool convert : {false, true}) {
      const std::optional<std::string> utf8 =
          FeedConvertedToUtf8(c.document, convert ? rewrite : Utf8Rewrite());
      // A fresh sink for each pass, because its text accumulates.
      TitleSink sink;
      // An empty optional means the document needed no conversion, and the original bytes are read
      // instead.
      ASSERT_TRUE(ReadRss2Items("http://127.0.0.1/feed", utf8.value_or(c.document), sink)) << c.name;
      const TraditionalShare share = MeasureTraditional(sink.texts);
      // 11 characters in the title and 19 in the description, punctuation left out. Conversion
      // replaces them one for one, so the count holds in both passes.
      EXPECT_EQ(share.chinese, 30U) << c.name;
      if (convert) {
        EXPECT_EQ(sink.texts, simplifiedGb) << c.name;
        EXPECT_EQ(share.traditional, 0U) << c.name;
      } else {
        EXPECT_EQ(sink.texts, Utf8ToGb(title + description)) << c.name;
        EXPECT_GT(share.traditional, 10U) << c.name;
      }
    }
  }
  // A portal page in Big5: made Simplified, and what code page 936 lacks still a reference.
  const std::string page = "<meta charset=\"big5\"><p>" + Big5(title) + "</p>&#x1F600;";
  // With an empty content type, the charset comes from the page's own meta tag, which is rewritten
  // to match the new bytes.
  EXPECT_EQ(PageToCodePage936(page, "", rewrite),
            "<meta charset=\"gb2312\"><p>" + Utf8ToGb("台风来袭，气象局发布警报") + "</p>&#x1F600;");
  const std::string utf8Page = "<p>" + title + "\xF0\x9F\x98\x80</p>";
  // Here the content type gives the charset, and the raw emoji bytes come out as a numeric
  // reference.
  EXPECT_EQ(PageToCodePage936(utf8Page, "text/html; charset=utf-8", rewrite),
            "<p>" + Utf8ToGb("台风来袭，气象局发布警报") + "&#x1F600;</p>");
  // A feed in code page 936 is read as it stands, whatever the rewrite.
  EXPECT_EQ(FeedConvertedToUtf8(Utf8ToGb(feed("gb2312")), rewrite), std::nullopt);
}

}  // namespace
}  // namespace quorlane
