#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/locks.h"
#include "base/profile.h"
#include "core/reports/views.h"
#include "store/database.h"

namespace quorlane {

// The browser side of a front end.
class DisplaySink {
 public:
  virtual ~DisplaySink() = default;
  // Show the page file; the front end retries a failing navigation a bounded number of times.
  virtual void Navigate(const std::filesystem::path& page) = 0;
  // Put the item's address at the top of the address box.
  virtual void PushAddress(std::string_view url) = 0;
};

struct DisplayFiles {
  std::filesystem::path page;  // vellora.htm
  std::filesystem::path text;  // vellora.txt
};
DisplayFiles DisplayFilesIn(const std::filesystem::path& folder);

// Shows one stored news item: composes its page into the temporary folder, marks it read in
// the database, lowers its channel's unread count, marks it read in the list, and navigates the
// browser there. One display at a time; a request that arrives meanwhile is dropped. A display
// whose page cannot be written or whose read mark fails shows nothing and marks nothing.
class CNewsDisplay {
 public:
  struct Context {
    SharedLocks& locks;
    Ovalith::Database& news;
    ViewModels& views;
    const Profile& profile;
    std::filesystem::path tempFolder;
    std::string programPath;
  };

  explicit CNewsDisplay(Context context) : context_(std::move(context)) {}

  // The private folder of the page files, known once the runtime has made it.
  void SetTempFolder(std::filesystem::path folder) { context_.tempFolder = std::move(folder); }

  enum class Outcome { kDropped, kNotStored, kShown, kFailed };
  struct [[nodiscard]] Result {
    Outcome outcome = Outcome::kDropped;
    std::string error;  // why a display failed
  };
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
