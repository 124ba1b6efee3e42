// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorlane {

// Where the two database files live: the folder given on the command line, else
// QUORLANE_DATA_DIR, else $XDG_DATA_HOME/Quorlane (~/.local/share/Quorlane).
struct DataFolder {
  std::filesystem::path path;
  bool isExplicit = false;  // given by the user: the settings file lives there too

  std::filesystem::path ChannelDatabase() const { return path / "vellora.ncx"; }
  std::filesystem::path NewsDatabase() const { return path / "webhtml.ncx"; }
  // The full-text index of the stored news: derived from the news database, made again at will.
  std::filesystem::path SearchIndex() const { return path / "search.db"; }
  std::filesystem::path SettingsFile() const { return path / "Quorlane.ini"; }
};

DataFolder ResolveDataFolder(const std::optional<std::string>& commandLineFolder);

// Creates the folder (and its parents) when missing; false with a reason when that fails.
[[nodiscard]] bool EnsureFolder(const std::filesystem::path& folder, std::string& error);

// A folder only this user can enter, for the display's temporary files: $XDG_RUNTIME_DIR/quorlane,
// else quorlane-<uid> in the system's temporary folder. A folder of that name that is a link,
// belongs to someone else or is open to others is refused. Empty path with a reason on failure.
std::filesystem::path PrivateTempFolder(std::string& error);

}  // namespace quorlane
