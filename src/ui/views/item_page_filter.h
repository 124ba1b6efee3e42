// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWebEngineUrlRequestInterceptor>
#include <string>
#include <vector>

namespace quorlane {

// Keeps the page of a news item from reaching this computer and the local network (but its own
// channel's host), and, while the user wants it so, from loading remote pictures until asked.
// Requests of every other page (the program's own, an address the user typed, a page a link led
// to) pass as they are. Called on the user-interface thread.
class CItemPageFilter : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

  // A new item page is about to be shown: its channel's hosts, and whether its remote pictures
  // load.
  void StartPage(std::vector<std::string> channelHosts, bool loadImages);
  // The user asked for the pictures of the page shown.
  void AllowImages() { loadImages_ = true; }

  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 signals:
  // A picture of the page shown was held back.
  void ImageHeld();

 private:
  std::vector<std::string> channelHosts_;
  bool loadImages_ = true;
};

}  // namespace quorlane
