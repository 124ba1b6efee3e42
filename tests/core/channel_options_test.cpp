// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/channel_options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "base/settings.h"
#include "core/commands/channel_commands.h"
#include "core/runtime/vellora_app.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "support/http_server.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 20s;

// "經濟發展與國際貿易" and the sentence of the article page, in Big5 and in UTF-8, and what a
// Simplified reader wants stored: "经济发展与国际贸易" in GB2312.
constexpr std::string_view kTitleBig5 =
    "\xB8\x67\xC0\xD9\xB5\x6F\xAE\x69\xBB\x50\xB0\xEA\xBB\xDA\xB6\x54\xA9\xF6";
constexpr std::string_view kTitleUtf8 = "經濟發展與國際貿易";
constexpr std::string_view kTitleSimplified = "经济发展与国际贸易";
constexpr std::string_view kPageBig5 =
    "\xAD\xBB\xB4\xE4\xAA\xBA\xB8\x67\xC0\xD9\xB7\x7C\xC4\xB3\xA4\xB5\xA4\xD1\xB6\x7D\xB9\xF5\xA1\x41\xBB\x50"
    "\xB7\x7C\xAA\xCC\xB0\x51\xBD\xD7\xB6\x54\xA9\xF6\xB0\xDD\xC3\x44\xA1\x43";
constexpr std::string_view kPageTraditional = "香港的經濟會議今天開幕，與會者討論貿易問題。";
constexpr std::string_view kPageSimplified = "香港的经济会议今天开幕，与会者讨论贸易问题。";

// A runtime over a temporary folder whose channels are feeds on a local server: /utf8.xml and
// /big5.xml carry one Traditional item each, whose link is an article page in Big5.
class ChannelOptionsTest : public ::testing::Test {
 protected:
  ChannelOptionsTest() {
    server.Get(R"(/(\w+)\.xml)", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string name = request.matches[1];
      const bool big5 = name.starts_with("big5");
      const std::string link = server.Url("/" + name + ".htm");
      std::string title(big5 ? kTitleBig5 : kTitleUtf8);
      std::string description(big5 ? kTitleBig5 : kTitleUtf8);
      for (int i = 0; i < 4; ++i) description += description;
      response.set_content(std::string("<?xml version=\"1.0\" encoding=\"") + (big5 ? "Big5" : "UTF-8") +
                               "\"?><rss version=\"2.0\"><channel><title>t</title><item><title>" + title +
                               "</title><link>" + link + "</link><pubDate>" + Now() +
                               "</pubDate><description>" + (short_ ? std::string("short") : description) +
                               "</description></item></channel></rss>",
                           "text/xml");
    });
    server.Get(R"(/\w+\.htm)", [](const httplib::Request&, httplib::Response& response) {
      // The item's headline and a text long enough to be taken for its article.
      std::string text;
      for (int i = 0; i < 10; ++i) text += kPageBig5;
      response.set_content("<html><head><meta charset=\"big5\"><title>t</title></head><body><h1>" +
                               std::string(kTitleBig5) + "</h1><p>" + text + "</p></body></html>",
                           "text/html; charset=big5");
    });
    server.Start();
  }

  // The time of the request as a feed dates its items.
  static std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
  }
  std::string Url(const std::string& name) const { return server.Url("/" + name + ".xml"); }
  void Subscribe(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      ASSERT_TRUE(
          AddChannel(InsideOf(app).channels, InsideOf(app).locks.database, Url(name), name, "00000000"));
    }
    ASSERT_TRUE(app.ReloadChannelTree().Ok());
  }
  void Convert(const std::string& name, std::optional<std::string> conversion) {
    ASSERT_EQ(app.SetChannelOptions(Url(name), {std::nullopt, std::move(conversion)}).status,
              OptionsStatus::kSaved);
  }
  // One refresh of every channel, to the end of the last one's result.
  void Refresh(const std::vector<std::string>& names) {
    app.ShowAllNews();
    InsideOf(app).loader.Wait();
    app.RefreshAll();
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    const auto done = [&] {
      for (const std::string& name : names) {
        if (!app.LastResult(Url(name))) return false;
      }
      return true;
    };
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), end);
      app.SchedulerTick();
      app.JobQueueTick();
      std::this_thread::sleep_for(1ms);
    }
  }
  // The stored item of a channel, as the store keeps it.
  NewsItemRow Item(const std::string& name) {
    CLockGuard guard(InsideOf(app).locks.database);
    const std::optional<NewsItemRow> item =
        SelectNewsItem(guard, InsideOf(app).news, server.Url("/" + name + ".htm"));
    return item.value_or(NewsItemRow{});
  }
  std::string SavedText(const std::string& name) {
    const StoreRead<std::vector<SavedResult>> saved = SavedChannelResults(app.Channels());
    for (const SavedResult& result : saved.value) {
      if (result.url == Url(name)) return result.result;
    }
    return "none";
  }

  testing::TempDir dir;
  CMemoryProfile profile;
  testing::RecordingStatusSink sink;
  CSilentDiagnostics diagnostics;
  bool short_ = false;  // the feeds' items carry no description, so their article pages are fetched
  testing::LocalHttpServer server;
  CVelloraApp app{
      profile, sink, {.folder = {dir.path(), true}, .programPath = "", .diagnostics = &diagnostics}};
};

TEST_F(ChannelOptionsTest, OptionsAreCheckedKeptAndForgottenWithTheChannel) {
  Subscribe({"a"});
  EXPECT_EQ(app.ChannelOptionsOf(Url("a")).value, ChannelOptions{});
  struct Case {
    ChannelOptions options;
    OptionsStatus status;
  };
  const std::vector<Case> cases = {
      {{0, std::nullopt}, OptionsStatus::kBadPeriod},
      {{std::nullopt, "s2t"}, OptionsStatus::kBadConversion},
      {{std::nullopt, ""}, OptionsStatus::kBadConversion},
      {{1, "tw2sp"}, OptionsStatus::kSaved},
      {{std::nullopt, "off"}, OptionsStatus::kSaved},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app.SetChannelOptions(Url("a"), c.options).status, c.status);
  }
  EXPECT_EQ(app.ChannelOptionsOf(Url("a")).value, (ChannelOptions{std::nullopt, "off"}));
  EXPECT_EQ(app.SetChannelOptions(Url("b"), {5, std::nullopt}).status, OptionsStatus::kNoChannel);

  // What a channel did not choose comes from the settings.
  WriteSetting(profile, settings::ConvertTraditional(), "hk2s");
  const EffectiveOptions effective = EffectiveChannelOptions({7, std::nullopt}, profile);
  EXPECT_EQ(effective.period, 7);
  EXPECT_EQ(effective.conversion, "hk2s");
  WriteSetting(profile, settings::ConvertTraditional(), "nonsense");
  EXPECT_EQ(EffectiveChannelOptions({}, profile).conversion, "off");
  EXPECT_EQ(EffectiveChannelOptions({}, profile).period, ReadSetting(profile, settings::kDownPeriod));

  // A channel subscribed again after its deletion starts with nothing chosen.
  ASSERT_TRUE(app.DeleteChannel(Url("a")).Ok());
  Subscribe({"a"});
  EXPECT_EQ(app.ChannelOptionsOf(Url("a")).value, ChannelOptions{});
}

TEST_F(ChannelOptionsTest, AConvertingChannelStoresSimplifiedTextFromUtf8AndBig5Feeds) {
  // utf8 and big5 convert by their own choice, big5b by the setting; utf8off chose not to.
  Subscribe({"utf8", "big5", "big5b", "utf8off"});
  Convert("utf8", "t2s");
  Convert("big5", "tw2s");
  Convert("utf8off", "off");
  WriteSetting(profile, settings::ConvertTraditional(), "hk2s");
  Refresh({"utf8", "big5", "big5b", "utf8off"});

  for (const std::string name : {"utf8", "big5", "big5b"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Item(name).title, Utf8ToGb(kTitleSimplified));
    EXPECT_NE(Item(name).content.find(Utf8ToGb(kTitleSimplified)), std::string::npos);
    EXPECT_EQ(SavedText(name), "1 new");
  }
  // Not converted, the Traditional characters stay (code page 936 holds these), and the result
  // suggests converting.
  EXPECT_EQ(Item("utf8off").title, Utf8ToGb(kTitleUtf8));
  EXPECT_EQ(SavedText("utf8off"), "1 new, mostly Traditional Chinese: try --convert t2s");
  const std::optional<ChannelEntry> entry = app.Views().channels.CopyOf(Url("utf8off"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->lastResult, SavedText("utf8off"));
  EXPECT_EQ(app.ResultText(*app.LastResult(Url("utf8off"))), SavedText("utf8off"));
}

TEST_F(ChannelOptionsTest, TheArticlePagesOfAConvertingChannelAreConvertedToo) {
  short_ = true;
  WriteSetting(profile, settings::kRssMinLenEnable, 1);
  Subscribe({"utf8", "utf8off"});
  Convert("utf8", "t2s");
  Refresh({"utf8", "utf8off"});
  EXPECT_NE(Item("utf8").content.find(Utf8ToGb(kPageSimplified)), std::string::npos);
  EXPECT_EQ(Item("utf8off").content.find(Utf8ToGb(kPageSimplified)), std::string::npos);
  EXPECT_NE(Item("utf8off").content.find(Utf8ToGb(kPageTraditional)), std::string::npos);
}

}  // namespace
}  // namespace quorlane
