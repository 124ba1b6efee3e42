// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/record_writer.h"

#include <algorithm>
#include <cstddef>

#include "base/codepage.h"
#include "core/reports/title_text.h"

namespace quorlane::cli {

namespace {

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped, the rest as
// it stands.
void AppendJsonString(std::string& out, std::string_view utf8) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Whether text is a whole number as JSON writes one (no sign, no leading zero).
bool IsJsonNumber(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<RecordFormat> RecordFormatNamed(std::string_view name) {
  if (name == "tsv") return RecordFormat::kTsv;
  if (name == "json") return RecordFormat::kJson;
  return std::nullopt;
}

CRecordWriter::CRecordWriter(std::FILE* stream, RecordFormat format, std::span<const Field> fields)
    : stream_(stream), format_(format), fields_(fields) {}

CRecordWriter::~CRecordWriter() {
  if (format_ == RecordFormat::kJson) std::fputs(written_ ? "\n]\n" : "[\n]\n", stream_);
}

std::string CRecordWriter::Utf8Cell(size_t field, std::string_view cell) const {
  const bool text = field >= fields_.size() || fields_[field].kind == FieldKind::kText;
  return text ? ShownText(cell) : GbToUtf8(cell);
}

void CRecordWriter::AppendTsvCell(size_t field, std::string_view cell) {
  // Most cells of a listing are ASCII without a reference or a control character, which read
  // the same in UTF-8 and need no blank in place of a tab: one pass that the compiler widens.
  const bool text = field >= fields_.size() || fields_[field].kind == FieldKind::kText;
  const unsigned char ampersand = text ? '&' : 0;
  unsigned special = 0;
  for (const char c : cell) {
    const auto byte = static_cast<unsigned char>(c);
    special |= static_cast<unsigned>(byte >= 0x80) | static_cast<unsigned>(byte < 0x20) |
               static_cast<unsigned>(byte == ampersand);
  }
  if (special == 0) {
    line_.append(cell);
    return;
  }
  const size_t start = line_.size();
  line_ += Utf8Cell(field, cell);
  std::replace_if(
      line_.begin() + static_cast<std::ptrdiff_t>(start), line_.end(),
      [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
}

void CRecordWriter::Write(std::span<const std::string_view> cells) {
  line_.clear();
  if (format_ == RecordFormat::kTsv) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) line_ += '\t';
      AppendTsvCell(i, cells[i]);
    }
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), stream_);
    written_ = true;
    return;
  }
  line_ = written_ ? ",\n{" : "[\n{";
  for (size_t i = 0; i < fields_.size() && i < cells.size(); ++i) {
    if (i > 0) line_ += ',';
    AppendJsonString(line_, fields_[i].name);
    line_ += ':';
    switch (fields_[i].kind) {
      case FieldKind::kText:
      case FieldKind::kAddress:
        AppendJsonString(line_, Utf8Cell(i, cells[i]));
        break;
      case FieldKind::kNumber:
        line_ += cells[i].empty() ? "0" : IsJsonNumber(cells[i]) ? cells[i] : "null";
        break;
      case FieldKind::kFlag:
        line_ += cells[i] == "Y" ? "true" : "false";
        break;
    }
  }
  line_ += '}';
  std::fwrite(line_.data(), 1, line_.size(), stream_);
  written_ = true;
}

}  // namespace quorlane::cli
