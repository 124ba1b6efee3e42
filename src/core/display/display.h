// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/locks.h"
#include "base/profile.h"
#include "core/display/display_sink.h"
#include "core/reports/views.h"
#include "store/database.h"

namespace quorlane {

// Shows one stored news item: composes its page into the temporary folder, navigates the
// browser there, marks it read in the database, lowers its channel's unread count (when the
// counts' window holds it) and marks it read in the list, both drawn at once. One display at a
// time; a request that arrives meanwhile is dropped. A display whose page cannot be written
// shows nothing and marks nothing; one whose read mark fails shows its page and marks nothing.
class CNewsDisplay {
 public:
  struct Context {
    SharedLocks& locks;
    Ovalith::Database& news;
    ViewModels& views;
    const Profile& profile;
    std::filesystem::path tempFolder;
    std::string programPath;
    // The start of the counts' time window; empty: every item with a publication time counts.
    std::function<std::string()> countCutoff = {};
  };

  explicit CNewsDisplay(Context context) : context_(std::move(context)) {}

  // The private folder of the page files, known once the runtime has made it.
  void SetTempFolder(std::filesystem::path folder) { context_.tempFolder = std::move(folder); }

  using Outcome = DisplayOutcome;
  using Result = DisplayResult;
  Result ShowNewsItem(std::string_view address, DisplaySink* sink);

 private:
  // Empty when both files were written, else why not.
  std::string WritePage(const std::string& title, const std::string& url, const std::string& content);
  void LowerUnreadCount(const HeldLock<ViewLock>& view, std::string_view source);
  void MarkSelectedRead(const HeldLock<ViewLock>& view);

  Context context_;
  std::atomic<bool> busy_{false};
};

}  // namespace quorlane
