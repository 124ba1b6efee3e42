// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorlane::cli {

// How a command writes its records: tab-separated lines (the default) or one JSON array of
// objects, for scripts.
enum class RecordFormat { kTsv, kJson };

// The format --format names; nothing for a name it does not know.
std::optional<RecordFormat> RecordFormatNamed(std::string_view name);

// What a field's GB2312 cell is when written, in JSON its type.
enum class FieldKind {
  kText,     // a string, its character references shown as their characters
  kAddress,  // a string as it stands, an address above all
  kNumber,   // a whole number; an empty cell, as the tree shows a count of none, is 0
  kFlag,     // true for "Y", false otherwise
};

struct Field {
  std::string_view name;
  FieldKind kind = FieldKind::kText;
};

// Writes records as UTF-8 to a stream, each as it comes, so a long listing is never held whole.
class CRecordWriter {
 public:
  CRecordWriter(std::FILE* stream, RecordFormat format, std::span<const Field> fields);
  CRecordWriter(const CRecordWriter&) = delete;
  CRecordWriter& operator=(const CRecordWriter&) = delete;
  // Closes the JSON array, also after a command that stopped at an error: what was written
  // stays a whole document.
  ~CRecordWriter();

  // One record: a GB2312 cell for each field, in the fields' order. In tab-separated lines, a tab
  // or line break that a text's reference stands for is written as a blank.
  void Write(std::span<const std::string_view> cells);

 private:
  // A cell in UTF-8 as its field shows it.
  std::string Utf8Cell(size_t field, std::string_view cell) const;
  // The same, appended to line_ as a tab-separated line takes it.
  void AppendTsvCell(size_t field, std::string_view cell);

  std::FILE* stream_;
  RecordFormat format_;
  std::span<const Field> fields_;
  std::string line_;
  bool written_ = false;
};

}  // namespace quorlane::cli
