#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "base/profile.h"

class QSettings;

namespace quorlane {

// The settings of the desktop program and quorlane-cli, through QSettings: the user's
// native settings of "Morvath"/"Quorlane", or an INI file when a data folder is given.
// Byte strings are GB2312 in the program and UTF-8 in the file.
class QtProfile final : public Profile {
 public:
  QtProfile();                                     // QSettings("Morvath", "Quorlane")
  explicit QtProfile(const std::string& iniPath);  // that INI file
  ~QtProfile() override;

  int GetInt(std::string_view section, std::string_view name, int defaultValue) const override;
  std::string GetString(std::string_view section, std::string_view name,
                        std::string_view defaultValue) const override;
  void WriteInt(std::string_view section, std::string_view name, int value) override;
  void WriteString(std::string_view section, std::string_view name, std::string_view value) override;
  // Writes pending changes to the file now (QSettings otherwise does so later); false when
  // they could not be saved.
  [[nodiscard]] bool Sync();
  // Where the settings are kept (UTF-8).
  std::string FileName() const;

 private:
  // One QSettings object is not safe to share between threads.
  mutable std::mutex mutex_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace quorlane
