// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/profile.h"

class QSettings;

namespace quorlane {

// A settings file that could not be read as settings, found when the profile opened it.
struct DamagedSettings {
  std::string file;     // UTF-8
  std::string movedTo;  // where the old file was kept (UTF-8); empty when it could not be moved
};

// One line for the user about a damaged settings file: where it was and where it went.
std::string DescribeDamagedSettings(const DamagedSettings& damage);

// The settings of the desktop program and quorlane-cli, through QSettings: the user's
// native settings of "Morvath"/"Quorlane", or an INI file when a data folder is given.
// Byte strings are GB2312 in the program and UTF-8 in the file.
// A damaged file is moved aside before anything rewrites it, and the settings start again
// from their defaults.
class CQtProfile final : public Profile {
 public:
  CQtProfile();                                     // QSettings("Morvath", "Quorlane")
  explicit CQtProfile(const std::string& iniPath);  // that INI file
  ~CQtProfile() override;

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
  // The damaged file found at opening, the first time it is asked for, so that a front end
  // tells the user once; nothing afterwards or when the file was sound.
  [[nodiscard]] std::optional<DamagedSettings> TakeDamage();

 private:
  explicit CQtProfile(std::unique_ptr<QSettings> settings);
  void SetDamagedFileAside();

  // One QSettings object is not safe to share between threads.
  mutable std::mutex mutex_;
  std::unique_ptr<QSettings> settings_;
  std::optional<DamagedSettings> damage_;
};

}  // namespace quorlane
