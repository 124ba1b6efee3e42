// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace quorlane {
namespace {

// Checks which data folder is chosen from the command line, the environment and the home
// directory, and how folders are created or refused. The tests change the environment of the whole
// process, so SetUp puts the variables that decide the data folder back to known values before
// each one.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUORLANE_DATA_DIR");
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    setenv("HOME", "/home/reader", 1);
  }
};

TEST_F(DataFolderTest, CommandLineThenEnvironmentThenXdg) {
  EXPECT_EQ(ResolveDataFolder(std::string("/given")).path, "/given");
  EXPECT_TRUE(ResolveDataFolder(std::string("/given")).isExplicit);
  EXPECT_EQ(ResolveDataFolder(std::nullopt).path, "/xdg/data/Quorlane");
  EXPECT_FALSE(ResolveDataFolder(std::nullopt).isExplicit);
  // Each change uncovers or overrides one source: without XDG_DATA_HOME the folder falls back to
  // HOME, and QUORLANE_DATA_DIR then beats both. Only the command line and that variable count as
  // explicit.
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(ResolveDataFolder(std::nullopt).path, "/home/reader/.local/share/Quorlane");
  setenv("QUORLANE_DATA_DIR", "/env", 1);
  EXPECT_EQ(ResolveDataFolder(std::nullopt).path, "/env");
  EXPECT_TRUE(ResolveDataFolder(std::nullopt).isExplicit);
  EXPECT_EQ(ResolveDataFolder(std::string("/given")).SettingsFile(), "/given/Quorlane.ini");
}

TEST_F(DataFolderTest, PrivateTempFolderRefusesAFolderOpenToOthers) {
  testing::TempDir dir;
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  std::string error;
  const auto folder = PrivateTempFolder(error);
  ASSERT_EQ(folder, dir.path() / "quorlane") << error;
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The folder already exists now, so this shows that its mode is checked on reuse too. Refusal is
  // an empty path with the error filled in.
  chmod(folder.c_str(), 0777);
  EXPECT_TRUE(PrivateTempFolder(error).empty());
  EXPECT_FALSE(error.empty());
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(DataFolderTest, EnsureFolderCreatesParentsAndReportsFailure) {
  testing::TempDir dir;
  std::string error;
  EXPECT_TRUE(EnsureFolder(dir.path() / "a" / "b", error));
  // A plain file where a parent folder is needed makes creation fail whatever rights the user has.
  testing::WriteFileBytes(dir.path() / "file", "x");
  EXPECT_FALSE(EnsureFolder(dir.path() / "file" / "sub", error));
  EXPECT_NE(error.find("cannot create"), std::string::npos);
}

}  // namespace
}  // namespace quorlane
