// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/profile.h"

namespace quorlane {

int CMemoryProfile::GetInt(std::string_view section, std::string_view name, int defaultValue) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(Key(section, name));
  if (it == values_.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

std::string CMemoryProfile::GetString(std::string_view section, std::string_view name,
                                      std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(Key(section, name));
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(defaultValue);
}

void CMemoryProfile::WriteInt(std::string_view section, std::string_view name, int value) {
  std::lock_guard lock(mutex_);
  values_[Key(section, name)] = value;
}

void CMemoryProfile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  values_[Key(section, name)] = std::string(value);
}

}  // namespace quorlane
