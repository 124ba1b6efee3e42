#include "qtsettings/qt_profile.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/settings.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

TEST(QtProfileTest, SyncSaysWhenTheFileCannotBeWritten) {
  testing::TempDir dir;
  // A folder where the file should be: no write can replace it, whoever runs the test.
  std::filesystem::create_directory(dir.path() / "Quorlane.ini");
  QtProfile profile(dir.File("Quorlane.ini"));
  WriteSetting(profile, settings::kThreadNumber, 5);
  EXPECT_FALSE(profile.Sync());
}

TEST(QtProfileTest, ValuesSurviveInTheIniFileOfTheDataFolder) {
  testing::TempDir dir;
  const std::string ini = dir.File("Quorlane.ini");
  const std::string name = Utf8ToGb("新闻频道");
  {
    QtProfile profile(ini);
    WriteSetting(profile, settings::kThreadNumber, 5);
    WriteSetting(profile, settings::TypedUrl(0), "http://example.com/rss.xml");
    WriteSetting(profile, settings::ListView(), name);
    EXPECT_TRUE(profile.Sync());
  }
  const std::string bytes = testing::ReadFileBytes(ini);
  EXPECT_NE(bytes.find("[Settings]"), std::string::npos);
  EXPECT_NE(bytes.find("ThreadNumber=5"), std::string::npos);
  EXPECT_NE(bytes.find("新闻频道"), std::string::npos);  // readable UTF-8 in the file

  const QtProfile again(ini);
  EXPECT_EQ(ReadSetting(again, settings::kThreadNumber), 5);
  EXPECT_EQ(ReadSetting(again, settings::TypedUrl(0)), "http://example.com/rss.xml");
  EXPECT_EQ(ReadSetting(again, settings::ListView()), name);
  EXPECT_EQ(ReadSetting(again, settings::kDownPeriod), 10);  // absent: the default
}

TEST(QtProfileTest, AnIntegerThatIsNotANumberReadsAsTheDefault) {
  testing::TempDir dir;
  testing::WriteFileBytes(dir.File("Quorlane.ini"), "[Settings]\nThreadNumber=lots\nDownPeriod= 30\n");
  const QtProfile profile(dir.File("Quorlane.ini"));
  EXPECT_EQ(ReadSetting(profile, settings::kThreadNumber), 2);
  EXPECT_EQ(ReadSetting(profile, settings::kDownPeriod), 30);
}

}  // namespace
}  // namespace quorlane
