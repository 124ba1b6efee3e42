// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtsettings/qt_profile.h"

#include <gtest/gtest.h>

#include <random>

#include "base/codepage.h"
#include "base/settings.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

TEST(QtProfileTest, SyncSaysWhenTheFileCannotBeWritten) {
  testing::TempDir dir;
  // A folder where the file should be: no write can replace it, whoever runs the test.
  std::filesystem::create_directory(dir.path() / "Quorlane.ini");
  CQtProfile profile(dir.File("Quorlane.ini"));
  WriteSetting(profile, settings::kThreadNumber, 5);
  EXPECT_FALSE(profile.Sync());
}

std::string RandomBytes(unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(4096, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

TEST(QtProfileTest, ADamagedFileIsKeptAsideAndTheWriteReportsItsOwnStatus) {
  testing::TempDir dir;
  const std::string ini = dir.File("Quorlane.ini");
  // Damaged twice: the second file kept aside must not replace the first.
  for (const auto& [seed, aside] : {std::pair{1u, "Quorlane.ini.damaged"}, {2u, "Quorlane.ini.damaged.2"}}) {
    const std::string damaged = RandomBytes(seed);
    testing::WriteFileBytes(ini, damaged);
    {
      CQtProfile profile(ini);
      WriteSetting(profile, settings::kThreadNumber, 5);
      EXPECT_TRUE(profile.Sync());
      const std::optional<DamagedSettings> damage = profile.TakeDamage();
      ASSERT_TRUE(damage);
      EXPECT_EQ(damage->file, ini);
      EXPECT_EQ(damage->movedTo, dir.File(aside));
      EXPECT_FALSE(profile.TakeDamage());  // told once
    }
    EXPECT_TRUE(testing::ReadFileBytes(dir.File(aside)) == damaged) << aside;  // not printed: 4 KiB of noise
    CQtProfile again(ini);
    EXPECT_FALSE(again.TakeDamage());
    EXPECT_EQ(ReadSetting(again, settings::kThreadNumber), 5);
    EXPECT_EQ(ReadSetting(again, settings::kDownPeriod), 10);  // nothing read from the damage
  }
  EXPECT_TRUE(testing::ReadFileBytes(dir.File("Quorlane.ini.damaged")) == RandomBytes(1));
}

TEST(QtProfileTest, ValuesSurviveInTheIniFileOfTheDataFolder) {
  testing::TempDir dir;
  const std::string ini = dir.File("Quorlane.ini");
  const std::string name = Utf8ToGb("新闻频道");
  {
    CQtProfile profile(ini);
    WriteSetting(profile, settings::kThreadNumber, 5);
    WriteSetting(profile, settings::TypedUrl(0), "http://example.com/rss.xml");
    WriteSetting(profile, settings::ListView(), name);
    EXPECT_TRUE(profile.Sync());
  }
  const std::string bytes = testing::ReadFileBytes(ini);
  EXPECT_NE(bytes.find("[Settings]"), std::string::npos);
  EXPECT_NE(bytes.find("ThreadNumber=5"), std::string::npos);
  EXPECT_NE(bytes.find("新闻频道"), std::string::npos);  // readable UTF-8 in the file

  CQtProfile again(ini);
  EXPECT_FALSE(again.TakeDamage());
  EXPECT_EQ(ReadSetting(again, settings::kThreadNumber), 5);
  EXPECT_EQ(ReadSetting(again, settings::TypedUrl(0)), "http://example.com/rss.xml");
  EXPECT_EQ(ReadSetting(again, settings::ListView()), name);
  EXPECT_EQ(ReadSetting(again, settings::kDownPeriod), 10);  // absent: the default
}

TEST(QtProfileTest, AnIntegerThatIsNotANumberReadsAsTheDefault) {
  testing::TempDir dir;
  testing::WriteFileBytes(dir.File("Quorlane.ini"), "[Settings]\nThreadNumber=lots\nDownPeriod= 30\n");
  const CQtProfile profile(dir.File("Quorlane.ini"));
  EXPECT_EQ(ReadSetting(profile, settings::kThreadNumber), 2);
  EXPECT_EQ(ReadSetting(profile, settings::kDownPeriod), 30);
}

}  // namespace
}  // namespace quorlane
