// SPDX-License-Identifier: GPL-3.0-or-later
// The full-text route of a refresh on its own: one feed fetched from a local server by the
// download workers, its short items turned into article downloads by the item store, and every
// page dispatched as a refresh dispatches it (with the Content-Type of its answer) into a fresh
// news database. Writes each stored item as a JSON line: url, title and content in UTF-8.
//
// usage: fulltext_pages FEED_URL OUTPUT_FILE
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "base/settings.h"
#include "newsproc/dispatcher.h"
#include "newsproc/page_register.h"
#include "retrieval/download_manager.h"
#include "store/statements.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

class StoredUrls final : public NewsAnnouncer {
 public:
  void AnnounceNewsItem(const NewsItemRecord& record) override {
    const std::lock_guard lock(mutex_);
    urls_.emplace_back(FieldText(record.url));
  }
  void StoreFailed(const Ovalith::SQLException& failure) override {
    std::cerr << "fulltext_pages: an item was not stored: " << failure.what() << "\n";
  }
  std::vector<std::string> Urls() {
    const std::lock_guard lock(mutex_);
    return urls_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> urls_;
};

// What the runtime does with a fetched document, without the views: dispatch it, then record
// the page as fetched.
class Dispatching final : public DownloadHooks {
 public:
  Dispatching(CDocumentDispatcher& dispatcher, CPageRegister& pages)
      : dispatcher_(dispatcher), pages_(pages) {}
  void TakeDocument(DownloadJob& job) override {
    if (!job.body) return;
    dispatcher_.DispatchDocument(job.title, job.source, job.url, job.publicationTime, *job.body,
                                 job.contentType);
  }
  void AfterDownload(DownloadJob& job) override {
    pages_.RecordPage(job.url, job.source);
    if (!job.outcome.Ok())
      std::cerr << "fulltext_pages: " << job.url << ": " << DescribeFetchOutcome(job.outcome) << "\n";
  }

 private:
  CDocumentDispatcher& dispatcher_;
  CPageRegister& pages_;
};

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

int Run(const std::string& feedUrl, const std::string& outputPath) {
  testing::TempDir folder;
  SharedLocks locks;
  Ovalith::Database news;
  Ovalith::Database channels;
  news.Open(folder.File("webhtml.ncx"));
  channels.Open(folder.File("vellora.ncx"));
  EnsureStoreTables(CLockGuard(locks.database), news, channels);

  CMemoryProfile profile;
  WriteSetting(profile, settings::kRssMinLenEnable, 1);
  WriteSetting(profile, settings::kRssMinLenValue, 256);
  WriteSetting(profile, settings::kThreadNumber, 4);
  CSilentDiagnostics diagnostics;
  CThreadMessageQueue statusQueue;
  testing::RecordingStatusSink status;
  CPageRegister pages(news, locks.database, diagnostics);
  StoredUrls stored;
  CDownloadManager* downloads = nullptr;
  auto startDownload = [&](std::string_view title, std::string_view source, std::string_view url,
                           std::string_view publicationTime) {
    downloads->StartDownload(title, source, url, publicationTime);
  };
  CNewsItemStore store({locks, news, profile, startDownload, stored, diagnostics});
  CDocumentDispatcher dispatcher({store, startDownload, CurrentTimeValue, diagnostics});
  Dispatching hooks(dispatcher, pages);
  CDownloadManager manager(locks, profile, statusQueue, status, hooks, pages, TransferLimits{}, diagnostics);
  downloads = &manager;

  manager.StartDownload("", feedUrl, feedUrl, "");
  // The job-queue tick, until no worker runs and no job waits.
  while (true) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    manager.StartQueueHead();
    CLockGuard queue(locks.queue);
    if (manager.RunningWorkers() == 0 && manager.Jobs(queue).Empty()) break;
  }
  manager.Shutdown();
  while (statusQueue.Peek()) {
  }

  std::ofstream output(outputPath, std::ios::binary);
  CLockGuard guard(locks.database);
  for (const std::string& url : stored.Urls()) {
    const std::optional<NewsItemRow> row = SelectNewsItem(guard, news, url);
    if (!row) continue;
    std::string line = "{\"url\": ";
    AppendJsonString(line, GbToUtf8(row->url));
    line += ", \"title\": ";
    AppendJsonString(line, GbToUtf8(row->title));
    line += ", \"content\": ";
    AppendJsonString(line, GbToUtf8(row->content));
    output << line << "}\n";
  }
  return output ? 0 : 1;
}

}  // namespace
}  // namespace quorlane

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fulltext_pages FEED_URL OUTPUT_FILE\n";
    return 2;
  }
  return quorlane::Run(argv[1], argv[2]);
}
