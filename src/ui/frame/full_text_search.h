// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/thread_group.h"
#include "core/display/display_sink.h"
#include "core/runtime/vellora_app.h"
#include "ui/frame/pane_status_bar.h"

namespace quorlane {

// The search box's full-text mode: a search runs on a worker (the first one may rebuild the
// index), the items it found fill the news list, best first, and the pages shown while the list
// holds them have the search's words marked.
class CFullTextSearch : public QObject {
  Q_OBJECT

 public:
  CFullTextSearch(CVelloraApp& app, DisplaySink& display, CPaneStatusBar& status, QWidget* parent);
  ~CFullTextSearch() override;

  // Searches the items of the current channel and time window for the words of text (GB2312);
  // what an earlier search still running finds is dropped.
  void Search(std::string text);
  // The list shows something else: no more marks, and a running search's items are dropped.
  void Stop();
  bool Running() const { return searches_.Running() > 0; }
  // Where the window shows items: the display, with the words marked while the list holds
  // what a search found.
  DisplaySink& Sink() { return sink_; }

 signals:
  // A search has ended: the list holds what it found, or the status bar says why not.
  void Finished();

 private:
  // Puts the words' marks into each page before the display shows it, on the display's thread.
  class CMarkingSink : public DisplaySink {
   public:
    explicit CMarkingSink(DisplaySink& display) : display_(display) {}
    void SetWords(std::string words);  // empty: none are marked
    void Navigate(const std::filesystem::path& page) override;
    void PushAddress(std::string_view url) override { display_.PushAddress(url); }

   private:
    DisplaySink& display_;
    std::mutex mutex_;
    std::string words_;
  };

  // On the window's thread: the items found, unless a newer search or a stop came since.
  void Show(const std::shared_ptr<const SearchResult>& result, const std::string& text, int generation);

  CVelloraApp& app_;
  CPaneStatusBar& status_;
  QWidget* window_;
  CMarkingSink sink_;
  int generation_ = 0;  // of the newest search or stop
  CThreadGroup searches_;
};

}  // namespace quorlane
