// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>

#include "cli/record_writer.h"

// The fields of the records that quorlane-cli writes, in the order of their columns.
namespace quorlane::cli::record_fields {

// A news list row; "read" is the read flag (Y or N).
inline constexpr std::array<Field, 5> kListItem{{
    {"read", FieldKind::kFlag},
    {"title"},
    {"channel"},
    {"published"},
    {"url", FieldKind::kAddress},
}};

// A full-text search hit: a news list row and its title or text around the match.
inline constexpr std::array<Field, kListItem.size() + 1> kFoundItem = [] {
  std::array<Field, kListItem.size() + 1> fields{};
  std::copy(kListItem.begin(), kListItem.end(), fields.begin());
  fields.back() = {"snippet"};
  return fields;
}();

// A channel tree row; the last two fields only with --results.
inline constexpr std::array<Field, 8> kTreeRow{{
    {"depth", FieldKind::kNumber},
    {"name"},
    {"total", FieldKind::kNumber},
    {"unread", FieldKind::kNumber},
    {"status"},
    {"url", FieldKind::kAddress},
    {"result"},
    {"result_at"},
}};
inline constexpr size_t kTreeRowWithoutResults = 6;

inline constexpr std::array<Field, 3> kDirectory{{{"id"}, {"parent"}, {"name"}}};

// One channel's refresh result; "ok" is Y unless the channel failed.
inline constexpr std::array<Field, 6> kChannelResult{{
    {"name"},
    {"url", FieldKind::kAddress},
    {"ok", FieldKind::kFlag},
    {"new", FieldKind::kNumber},
    {"result"},
    {"at"},
}};

}  // namespace quorlane::cli::record_fields
