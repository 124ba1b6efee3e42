// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace quorlane {

// The per-user settings store: integers and byte strings by section and value name.
// A value that is absent, or of the other kind, reads as the default.
class Profile {
 public:
  virtual ~Profile() = default;
  virtual int GetInt(std::string_view section, std::string_view name, int defaultValue) const = 0;
  virtual std::string GetString(std::string_view section, std::string_view name,
                                std::string_view defaultValue) const = 0;
  virtual void WriteInt(std::string_view section, std::string_view name, int value) = 0;
  virtual void WriteString(std::string_view section, std::string_view name, std::string_view value) = 0;
};

// A thread-safe profile that lives in memory only (tests, and a program without a settings file).
class CMemoryProfile final : public Profile {
 public:
  int GetInt(std::string_view section, std::string_view name, int defaultValue) const override;
  std::string GetString(std::string_view section, std::string_view name,
                        std::string_view defaultValue) const override;
  void WriteInt(std::string_view section, std::string_view name, int value) override;
  void WriteString(std::string_view section, std::string_view name, std::string_view value) override;

 private:
  using Key = std::pair<std::string, std::string>;
  mutable std::mutex mutex_;
  std::map<Key, std::variant<int, std::string>> values_;
};

}  // namespace quorlane
