// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/record_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "base/codepage.h"

namespace quorlane::cli {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// What a writer of these fields puts out for the rows of GB2312 cells, once it is gone.
std::string Written(RecordFormat format, std::span<const Field> fields, const Rows& rows) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  {
    CRecordWriter writer(stream, format, fields);
    for (const auto& row : rows) {
      const std::vector<std::string_view> cells(row.begin(), row.end());
      writer.Write(cells);
    }
  }
  std::fclose(stream);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

constexpr std::array<Field, 1> kText{{{"t"}}};

TEST(RecordWriterTest, JsonStringsAreUtf8WithWhatJsonRequiresEscaped) {
  const struct {
    std::string gb;
    std::string json;
  } cases[] = {
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f/", "\"\x7f/\""},  // JSON leaves DEL and the slash alone
      {Utf8ToGb("新闻"), "\"新闻\""},
      // A double-byte character whose second byte is a backslash: escaped as bytes, it would
      // end as a broken character and a stray backslash.
      {"\x81\x5c", "\"乗\""},
      {"\x80", "\"€\""},
      {"a\x81", "\"a\xef\xbf\xbd\""},  // a character cut short: the replacement character
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Written(RecordFormat::kJson, kText, {{c.gb}}), "[\n{\"t\":" + c.json + "}\n]\n") << c.gb;
  }
}

TEST(RecordWriterTest, JsonNumbersAndFlags) {
  constexpr std::array<Field, 2> fields{{{"n", FieldKind::kNumber}, {"f", FieldKind::kFlag}}};
  const struct {
    std::string number, flag, json;
  } cases[] = {
      {"12", "Y", R"({"n":12,"f":true})"},     {"0", "N", R"({"n":0,"f":false})"},
      {"", "", R"({"n":0,"f":false})"},  // the tree shows a count of none as an empty cell
      {"007", "y", R"({"n":null,"f":false})"}, {"-1", "YES", R"({"n":null,"f":false})"},
      {"1x", "Y", R"({"n":null,"f":true})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Written(RecordFormat::kJson, fields, {{c.number, c.flag}}), "[\n" + c.json + "\n]\n")
        << c.number;
  }
}

TEST(RecordWriterTest, OneDocumentHoweverManyRecords) {
  constexpr std::array<Field, 2> fields{{{"a"}, {"b"}}};
  EXPECT_EQ(Written(RecordFormat::kJson, fields, {}), "[\n]\n");
  EXPECT_EQ(Written(RecordFormat::kJson, fields, {{"1", "2"}, {"3", "4"}}),
            "[\n{\"a\":\"1\",\"b\":\"2\"},\n{\"a\":\"3\",\"b\":\"4\"}\n]\n");
  EXPECT_EQ(Written(RecordFormat::kTsv, fields, {}), "");
  // Empty cells keep their place, the first one too.
  EXPECT_EQ(Written(RecordFormat::kTsv, fields, {{"", Utf8ToGb("新闻")}, {"x", ""}}), "\t新闻\nx\t\n");
}

// A text's references are its characters; an address stands as it is stored.
TEST(RecordWriterTest, TextsShowWhatTheirReferencesNameAddressesStayAsTheyAre) {
  constexpr std::array<Field, 2> fields{{{"t"}, {"u", FieldKind::kAddress}}};
  const Rows rows{{Utf8ToGb("笑&#x1F600;&#128512; &amp;#128512; &#0;"), "http://a/?b=1&amp;c=&#38;"},
                  {"a&#9;b&#10;c\td", "x&#9;"}};
  EXPECT_EQ(Written(RecordFormat::kJson, fields, rows),
            "[\n{\"t\":\"笑😀😀 &#128512; &#0;\",\"u\":\"http://a/?b=1&amp;c=&#38;\"},\n"
            "{\"t\":\"a\\tb\\nc\\td\",\"u\":\"x&#9;\"}\n]\n");
  // Tab-separated, a tab or line break inside a cell would part the record.
  EXPECT_EQ(Written(RecordFormat::kTsv, fields, rows),
            "笑😀😀 &#128512; &#0;\thttp://a/?b=1&amp;c=&#38;\na b c d\tx&#9;\n");
  // Plain ASCII cells, which go out as they stand, still lose their tabs and line breaks.
  EXPECT_EQ(Written(RecordFormat::kTsv, fields, {{"a\rb", "http://a/\tb\n"}, {"ab", "http://a/"}}),
            "a b\thttp://a/ b \nab\thttp://a/\n");
}

TEST(RecordWriterTest, FormatsByName) {
  EXPECT_EQ(RecordFormatNamed("tsv"), RecordFormat::kTsv);
  EXPECT_EQ(RecordFormatNamed("json"), RecordFormat::kJson);
  for (const char* name : {"JSON", "csv", ""}) EXPECT_FALSE(RecordFormatNamed(name)) << name;
}

}  // namespace
}  // namespace quorlane::cli
