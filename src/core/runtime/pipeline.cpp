// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/pipeline.h"

#include "base/url_credentials.h"
#include "core/runtime/announce.h"
#include "core/runtime/result_intake.h"
#include "core/runtime/traditional_text.h"
#include "feeds/feed_date.h"
#include "store/channel_cache.h"
#include "store/statements.h"

namespace quorlane {

// Carries finished downloads through to stored news, channel states and saved results.
// TakeDocument hands a body to the dispatcher, which works with the item store; a stored item
// comes back through AnnounceNewsItem into the batch, and the batch's commit callback counts it
// and posts its display. FinishChannelResults later flushes the batch, closes the open results,
// then saves and shows them. The news and channel databases share one database lock, while the
// view lock guards the tree and hintedMutex_ the set of hinted channels.
CNewsPipeline::CNewsPipeline(Wiring wiring)
    : w_(std::move(wiring)),
      pages_(w_.news, w_.locks.database, w_.diagnostics),
      batch_(
          w_.news, w_.locks.database, w_.failures,
          [this](const NewsItemRecord& record) { Committed(record); }, w_.holdCommits,
          std::chrono::steady_clock::now,
          [this](const std::function<void()>& work) {
            // The work the batch passes here runs under the database lock, sharing one channel
            // transaction where one can be begun.
            InChannelTransaction([&](const HeldLock<DatabaseLock>&) { work(); });
          },
          [this](const NewsItemRecord& record) {
            results_.ItemLost(record.source);
            if (w_.search != nullptr) w_.search->Lost(CLockGuard(w_.locks.database), FieldText(record.url));
          }),
      store_({.locks = w_.locks,
              .news = w_.news,
              .profile = w_.profile,
              .startDownload =
                  [this](std::string_view title, std::string_view source, std::string_view url,
                         std::string_view time) { w_.downloads.StartDownload(title, source, url, time); },
              .announcer = *this,
              .diagnostics = w_.diagnostics,
              .now = w_.now,
              .pages = &pages_,
              .descriptionKept = [this](std::string_view source) { results_.DescriptionKept(source); },
              .itemLost = [this](std::string_view source) { results_.ItemLost(source); }}),
      dispatcher_({store_,
                   [this](std::string_view title, std::string_view source, std::string_view url,
                          std::string_view time) {
                     results_.LinkHarvested(source);
                     w_.downloads.StartDownload(title, source, url, time);
                   },
                   w_.now, w_.diagnostics, [this](std::string_view source) { return RewriteFor(source); }}) {}

// A failed read leaves conversion empty, the same value ConversionRewrite gets for a channel
// without a choice.
Utf8Rewrite CNewsPipeline::RewriteFor(std::string_view source) {
  std::optional<ChineseConversion> conversion;
  CLockGuard guard(w_.locks.database);
  try {
    conversion = ChannelConversion(guard, w_.channels, w_.profile, source);
  } catch (const Ovalith::SQLException& e) {
    // Read as it stands, as before the channel chose.
    Diagnose(w_.diagnostics, "conversion of %s not read: %s\n", MaskUrlPassword(source).c_str(), e.what());
  }
  return ConversionRewrite(conversion);
}

// Takes hintedMutex_ itself, so a caller must have released it. The hint is looked up by address
// and added here, not kept in the result, so the saved text and the shown text both follow the
// set.
std::string CNewsPipeline::ResultText(const ChannelResult& result) const {
  std::string text = DescribeChannelResult(result);
  std::lock_guard lock(hintedMutex_);
  if (hinted_.contains(result.url)) text += kTraditionalHint;
  return text;
}

void CNewsPipeline::TakeDocument(DownloadJob& job) {
  // A job without a body goes through the dispatcher too, with the transfer error text in its
  // place, so a failed download also yields a result code.
  const std::string_view body = job.body ? std::string_view(*job.body) : kTransferErrorText;
  // The items of a feed go into one transaction. Other pages store at most one item, and
  // their link harvest pauses between links, which must not hold a transaction open.
  std::optional<CStoreBatch::Scope> batch;
  // The scope lasts until this method returns, so the AfterCommit call below is made while a
  // feed's batch is still open.
  if (LooksLikeFeed(body)) batch.emplace(batch_);
  const int result = dispatcher_.DispatchDocument(job.title, job.source, job.url, job.publicationTime, body,
                                                  job.contentType);
  MarkChannelState(CLockGuard(w_.locks.view), w_.views.channels, job.url, result);
  if (job.title.empty()) results_.DocumentRead(job.source, result);
  // Only a channel's own document that arrived with a body may touch the kept validators; an
  // article or a failed transfer leaves them as they were.
  if (!job.title.empty() || !job.body) return;
  // What a conditional request may skip must be on disk first: a run killed before the
  // commit downloads the channel again in full.
  batch_.AfterCommit([this, url = job.url, validators = job.validators, result](bool committed) {
    try {
      // Old validators must go as well when the commit failed. If a row held etag A and the new
      // document's items were lost, keeping A could bring a "not modified" answer, and those items
      // would not be fetched again.
      if (validators.Empty() || !committed) {
        CLockGuard guard(w_.locks.database);
        ForgetChannelCache(guard, w_.channels, url);
      } else {
        StoreChannelCache(w_.channels, w_.locks.database, url,
                          {validators.etag, validators.lastModified, result});
      }
    } catch (const Ovalith::SQLException& e) {
      // The next download of the channel is then an unconditional one.
      Diagnose(w_.diagnostics, "validators of %s not kept: %s\n", MaskUrlPassword(url).c_str(), e.what());
    }
  });
}

HttpValidators CNewsPipeline::ChannelValidators(const DownloadJob& job) {
  CLockGuard guard(w_.locks.database);
  try {
    // A channel without a row gets empty validators, just as after a failed read.
    if (auto row = SelectChannelCache(guard, w_.channels, job.url)) return {row->etag, row->lastModified};
  } catch (const Ovalith::SQLException& e) {
    // Asked for unconditionally.
    Diagnose(w_.diagnostics, "validators of %s not read: %s\n", MaskUrlPassword(job.url).c_str(), e.what());
  }
  return {};
}

// Uses the result code that TakeDocument kept beside the validators, since there is no body to
// judge. The database lock is released before the view lock is taken.
void CNewsPipeline::TakeNotModified(DownloadJob& job) {
  std::optional<ChannelCacheRow> row;
  {
    CLockGuard guard(w_.locks.database);
    try {
      row = SelectChannelCache(guard, w_.channels, job.url);
    } catch (const Ovalith::SQLException& e) {
      // The channel keeps the state it has.
      Diagnose(w_.diagnostics, "state of %s not read: %s\n", MaskUrlPassword(job.url).c_str(), e.what());
    }
  }
  // Unchanged: the state of a document read as before that brought no new item.
  if (!row) return;
  MarkChannelState(CLockGuard(w_.locks.view), w_.views.channels, job.url, row->result);
  results_.DocumentUnchanged(job.source, row->result);
}

void CNewsPipeline::AfterDownload(DownloadJob& job) {
  // An empty title marks the download of a channel itself; a titled job is an article belonging to
  // one of its items.
  if (job.title.empty()) {
    results_.ChannelFetched(job.source, job.outcome);
  } else {
    // A feed item whose article was refused or could not be fetched keeps its description.
    store_.ArticleEnded(job.url);
  }
  pages_.RecordPage(job.url, job.source);
  w_.downloads.PostJobCount();
  w_.downloads.StartQueueHead();
}

void CNewsPipeline::AnnounceNewsItem(const NewsItemRecord& record) {
  // Called by the item store with the database lock held, inside the store's transaction.
  if (w_.search != nullptr) w_.search->Stored(CLockGuard(w_.locks.database), FieldText(record.url));
  // Nothing is counted or shown yet: the record waits in the batch, and Committed does both once
  // the batch reports the commit.
  batch_.Stored(record);
}

void CNewsPipeline::StoreFailed(const Ovalith::SQLException& failure) { batch_.Failed(failure); }

void CNewsPipeline::Committed(const NewsItemRecord& record) {
  // With the database lock held, just after the store's commit.
  if (w_.search != nullptr) w_.search->Committed(CLockGuard(w_.locks.database));
  ++storedItems_;
  results_.ItemStored(record.source);
  // The record is copied because the posted work can outlive the reference. The count cutoff, in
  // contrast, is asked for when the announcement runs, so it fits the window of that moment.
  announcements_.Post([this, record] {
    // The namespace must be spelled out: inside the class the plain name would find the member
    // function, which takes a single argument.
    quorlane::AnnounceNewsItem(w_.locks.view, w_.views, w_.current, record, nullptr, w_.countCutoff());
  });
}

void CNewsPipeline::CommitIfDue() { batch_.CommitIfDue(); }

std::vector<ChannelResult> CNewsPipeline::FinishChannelResults() {
  // Must come first: the commit callbacks add to the stored counts that FinishOpen is about to
  // close.
  batch_.Flush();
  std::vector<ChannelResult> finished =
      results_.FinishOpen(FormatTimestamp(w_.now()), [this](std::string_view url) {
        CLockGuard view(w_.locks.view);
        const ChannelEntry* channel = w_.views.channels.Find(view, url);
        // A channel no longer in the tree gets an empty name.
        return channel != nullptr ? channel->name : std::string();
      });
  InChannelTransaction([&](const HeldLock<DatabaseLock>& guard) {
    for (const ChannelResult& result : finished) {
      bool hint = false;
      try {
        // A channel with a chosen conversion needs no hint, and the && then spares the look at its
        // stored items. If either read fails, hint stays false and an earlier hint is dropped
        // below.
        hint = !ChannelConversion(guard, w_.channels, w_.profile, result.url) &&
               LastStoredMostlyTraditional(guard, w_.news, result.url, result.itemsStored);
      } catch (const Ovalith::SQLException& e) {
        Diagnose(w_.diagnostics, "text of %s not measured: %s\n", MaskUrlPassword(result.url).c_str(),
                 e.what());
      }
      {
        // The set is updated before ResultText reads it for the save, and this block ends first
        // because ResultText locks the same mutex.
        std::lock_guard lock(hintedMutex_);
        if (hint) {
          hinted_.insert(result.url);
        } else if (const auto it = hinted_.find(result.url); it != hinted_.end()) {
          hinted_.erase(it);
        }
      }
      // Caught for each result, so that one failed save neither stops the remaining ones nor
      // escapes past the commit.
      try {
        SaveChannelResult(guard, w_.channels,
                          {result.url, ResultText(result), result.at, result.kind, result.Failed()});
      } catch (const Ovalith::SQLException& e) {
        // The result stays in memory; the table keeps the one before.
        Diagnose(w_.diagnostics, "result of %s not saved: %s\n", MaskUrlPassword(result.url).c_str(),
                 e.what());
      }
    }
  });
  // Taken only after the channel transaction has ended and the database lock is free. One hold
  // covers the whole loop.
  CLockGuard view(w_.locks.view);
  for (const ChannelResult& result : finished) {
    ShowChannelResult(view, w_.views.channels, result.url,
                      StateImageAfterRefresh(result.kind, result.Failed()), ResultText(result));
  }
  return finished;
}

// Does not catch database errors; they reach the caller.
bool CNewsPipeline::IsPageRecorded(std::string_view url) {
  CLockGuard guard(w_.locks.database);
  return IsPageRecordedAnywhere(guard, w_.news, url);
}

void CNewsPipeline::ForgetValidators(const HeldLock<DatabaseLock>& held,
                                     std::optional<std::string_view> url) {
  ForgetChannelCache(held, w_.channels, url);
}

// The writes run even when no transaction could be begun. They must handle their own database
// errors, as an exception leaving them would skip both the commit and the clean-up below.
void CNewsPipeline::InChannelTransaction(const std::function<void(const HeldLock<DatabaseLock>&)>& writes) {
  CLockGuard guard(w_.locks.database);
  bool own = false;
  Ovalith::Database& channels = w_.channels;
  // If a transaction is already open, the writes join it and its commit is left to whoever began
  // it.
  if (channels.IsOpen() && !channels.InTransaction()) {
    try {
      BeginTransaction(guard, channels);
      own = true;
    } catch (const Ovalith::SQLException& e) {
      w_.failures.Record(e);  // the writes go one statement at a time
    }
  }
  writes(guard);
  // Asked again because the writes may have ended the transaction; SQLite, for one, rolls back by
  // itself on some errors, and a commit would then fail.
  if (!own || !channels.InTransaction()) return;
  try {
    CommitTransaction(guard, channels);
  } catch (const Ovalith::SQLException& e) {
    w_.failures.Record(e);
    EndFailedTransaction(guard, channels);
  }
}

}  // namespace quorlane
