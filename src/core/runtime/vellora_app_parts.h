// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "base/diagnostics.h"
#include "base/locks.h"
#include "base/profile.h"
#include "base/status_sink.h"
#include "core/commands/channels_access.h"
#include "core/display/display.h"
#include "core/reports/views.h"
#include "core/runtime/list_loader.h"
#include "core/runtime/news_upkeep.h"
#include "core/runtime/pipeline.h"
#include "core/runtime/scheduler.h"
#include "core/runtime/search_keeper.h"
#include "core/runtime/store_failures.h"
#include "core/runtime/vellora_app.h"
#include "retrieval/download_manager.h"
#include "retrieval/status_thread.h"
#include "store/database.h"

namespace quorlane {

// Everything a CVelloraApp owns, in the order it is built; the destructor ends the threads
// first (CVelloraApp::Shutdown).
struct CVelloraApp::Parts {
  Parts(Profile& profile, StatusSink& status, Options options);

  // Opens both databases and their tables; storeError says why not.
  void OpenStore();
  // Runs one command's writes under the database lock; a failed statement is recorded and said
  // back.
  StoreResult Write(const std::function<void(const HeldLock<DatabaseLock>&)>& writes);
  // The list shows stored items only: after a delete it starts empty.
  void EmptyList();
  // The start of the list's and the counts' time window.
  std::string Cutoff() const;
  // Commits the held items and waits for every announcement (with the database lock held).
  void Settle();
  // Removes old read news, and the same items from the search index.
  CleanupResult RemoveOld(int days);

  Profile& profile;
  StatusSink& status;
  Options options;
  DiagnosticsSink& diagnostics;
  CStoreFailureLog failures;
  SharedLocks locks;
  Ovalith::Database channels;
  Ovalith::Database news;
  ChannelsAccess channelsAccess{channels, locks.database, failures};
  std::string storeError;
  std::filesystem::path tempFolder;

  ViewModels views;
  CCurrentChannel current;
  std::atomic<bool> ready{false};
  std::atomic<int> timeWindow;
  std::atomic<bool> starredOnly{false};
  bool cycleRan = false;  // a refresh cycle ran since the last retention
  std::atomic<bool> syncing{false};

  CThreadMessageQueue statusQueue;
  CSearchKeeper search;
  CNewsPipeline pipeline;
  CDownloadManager downloads;
  CStatusThread statusThread;
  CListLoader loader;
  CNewsDisplay display;
  CNewsUpkeep upkeep;
  CScheduler scheduler;
  bool shutDown = false;
};

}  // namespace quorlane
