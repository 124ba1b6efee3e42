// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "base/ascii.h"
#include "base/settings.h"
#include "cli/cli_run.h"
#include "cli/settings_text.h"
#include "core/commands/channel_options.h"
#include "core/commands/document_source.h"
#include "core/commands/settings_check.h"

namespace quorlane::cli {

// Shows and changes the settings, and inspects a document for its kind, items and links. Settings
// lists everything without arguments, prints one value for a name, and writes for a name and a
// value; ConversionSetting does the same for the one setting handled as text. Both check a value
// before they write it to profile_, and succeed only once Sync has worked. Inspect prints its
// findings on standard output and leaves the article judgement to ReportArticle, which writes to
// standard error.
int CCliRun::Settings() {
  if (args_.positional.empty()) {
    Print(stdout, SettingsListing(profile_));
    return kExitOk;
  }
  // Has to come before FindIntSetting, as its value is a name such as t2s and would fail as a
  // whole number.
  if (EqualsNoCase(Positional(0), settings::ConvertTraditional().name)) return ConversionSetting();
  const IntSetting* setting = settings::FindIntSetting(Positional(0));
  if (setting == nullptr) return Fail("unknown setting '" + Gb(Positional(0)) + "'", kExitUsage);
  if (args_.positional.size() == 1) {
    std::printf("%d\n", ReadSetting(profile_, *setting));
    return kExitOk;
  }
  const std::optional<int> value = WholeNumber(Positional(1));
  if (!value) return Fail(Gb(Positional(1)) + " is not a whole number", kExitUsage);
  if (const auto message = CheckSetting(*setting, *value)) return Fail(*message, kExitUsage);
  WriteSetting(profile_, *setting, *value);
  if (!profile_.Sync()) return Fail("the settings file " + Gb(profile_.FileName()) + " cannot be written");
  return kExitOk;
}
int CCliRun::ConversionSetting() {
  const StringSetting setting = settings::ConvertTraditional();
  if (args_.positional.size() == 1) {
    // Prints the conversion in effect for empty channel options, not the text as it stands in the
    // profile.
    std::printf("%s\n", EffectiveChannelOptions({}, profile_).conversion.c_str());
    return kExitOk;
  }
  if (!IsConversionName(Positional(1))) {
    return Fail(setting.name + " is one of off, t2s, tw2s, tw2sp and hk2s", kExitUsage);
  }
  WriteSetting(profile_, setting, Positional(1));
  if (!profile_.Sync()) return Fail("the settings file " + Gb(profile_.FileName()) + " cannot be written");
  return kExitOk;
}
int CCliRun::Inspect() {
  std::string document;
  const std::string place = Positional(0);
  CTerminalCredentials prompt;
  const DocumentSource source = ReadDocumentFrom(place, document, prompt);
  // A status is complained of but does not end the command: source.read alone decides whether
  // there is a document to inspect.
  if (source.fetched && source.fetch.status != 0) {
    Complain("HTTP " + std::to_string(source.fetch.status) + " " + source.fetch.statusText);
  }
  if (!source.read) return Fail(Gb(source.error));
  // Here the readers' diagnostic lines are wanted: they tell why a channel gives no news.
  const std::string url = Gb(place);
  std::optional<std::string> title;
  if (const auto given = args_.Option("title")) title = Gb(*given);
  // The items' lines follow the kind, which is known only when the whole document is read. They
  // are held in pieces of about kPiece bytes: no piece is moved as the lines grow, and each is
  // converted for printing on its own.
  constexpr size_t kPiece = size_t{64} * 1024;
  std::vector<std::string> itemLines;
  const auto addLine = [&itemLines](const InspectedItem& item) {
    // The size is tested before a line is added, so a piece of 65535 bytes still takes one more
    // whole line. No line is split between pieces, which is why each can be converted by itself
    // without cutting a two-byte character.
    if (itemLines.empty() || itemLines.back().size() >= kPiece) itemLines.emplace_back().reserve(kPiece);
    std::string& lines = itemLines.back();
    lines.append(item.title).append("\t").append(item.link).append("\t");
    lines.append(item.publicationTime).append("\t").append(std::to_string(item.descriptionLength));
    lines.append("\n");
  };
  const InspectResult result =
      InspectDocument(url, document, source.fetch.contentType, title, DefaultDiagnostics(), addLine);
  std::printf("%s\n", std::string(KindName(result.kind)).c_str());
  for (const std::string& lines : itemLines) Print(stdout, lines);
  for (const HarvestedLink& link : result.links) Print(stdout, link.title + "\t" + link.url + "\n");
  if (result.article) ReportArticle(*result.article, url, title);
  return kExitOk;
}
// What an article job would make of the page, on standard error.
void CCliRun::ReportArticle(const ArticleJudgement& article, const std::string& url,
                            const std::optional<std::string>& title) {
  Complain("as an article: date " + (article.date.empty() ? std::string("none") : article.date) +
           (article.date.empty() ? ""
            : article.recent     ? " (recent)"
                                 : " (two days old or more)"));
  Complain("as an article: main text " + std::to_string(article.mainTextLength) + " bytes, threshold " +
           std::to_string(article.mainTextThreshold));
  if (title) {
    // The dereference relies on headlineFound being set whenever a title was given, so title must
    // be the one InspectDocument received.
    Complain("as an article: headline " + *title + (*article.headlineFound ? " found" : " not found"));
  }
  const StoreRead<bool> recorded = app_.IsPageRecorded(url);
  // A failed look into the register is only reported; Inspect still ends with kExitOk.
  if (!recorded.store.Ok()) {
    Complain(StoreFailureLine(recorded.store.error));
    return;
  }
  Complain(std::string("as an article: ") + (recorded.value ? "already" : "not") + " in the page register");
}
}  // namespace quorlane::cli
