// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "base/profile.h"
#include "core/display/display_sink.h"
#include "core/reports/views.h"

class QPrinter;
class QTextBrowser;
class QWebEnginePage;
class QWebEngineProfile;

namespace quorlane {

class CItemPageFilter;
class CResSchemeHandler;

// The display pane: an address bar over the browser, and the hidden person bar under it. The
// browser runs without script, plug-ins or access from local pages to other local files; the
// res scheme serves the program's own pages. An item's page reaches no address of this computer
// or the local network but its channel's, and its remote pictures wait for a click on "载入图片"
// while the settings say so.
class CNewsDisplayView : public QWidget, public DisplaySink {
  Q_OBJECT

 public:
  static constexpr int kAddressHistory = 24;
  static constexpr int kFontLevels = 5;

  CNewsDisplayView(const ViewModels& views, Profile& profile, QString programPath, QWidget* parent);
  ~CNewsDisplayView() override;

  // The browser, made now when it is not there yet (it then loads the page the preview shows).
  QWebEngineView* Browser();
  bool HasBrowser() const { return browser_ != nullptr; }
  QComboBox* AddressBox() { return address_; }
  CResSchemeHandler* Resources() { return resources_; }
  QAction* LoadImagesAction() { return loadImages_; }

  // Thread-safe: called by the display thread.
  void Navigate(const std::filesystem::path& page) override;
  void PushAddress(std::string_view url) override;

  void NavigateTo(const QUrl& url);
  void Stop();
  // Text size level 0 (largest) to 4 (smallest), stored as "FontSize".
  void SetFontLevel(int level);
  // One of the program's own pages; the address box is emptied and the person bar hidden.
  void ShowResource(int resource);
  void PutAddressOnTop(const QString& address);
  void Print();

 private:
  void OnAddressEntered();
  void OnLoadFinished(bool ok);
  void Load(const QUrl& url);
  // The hosts of the channel of the item the list shows (the selected row's).
  std::vector<std::string> ItemChannelHosts() const;
  void LoadHeldImages();
  // The web engine takes longer to start than everything else the window shows at first, and
  // most of the program's memory: it is made for the first page that needs it, and then
  // loads `first`. Until then the program's own pages are shown by the preview.
  void MakeBrowser(const QUrl& first);
  // The engine's start is paid once the list stands still after its load, by a hidden page of
  // its own, so that the first item shown does not wait for it. The page becomes the browser's.
  void WarmWhenListSettles();
  QWebEnginePage* MakePage(QObject* parent);

  const ViewModels& views_;
  Profile& profile_;
  QString programPath_;
  QWebEngineProfile* webProfile_ = nullptr;
  CResSchemeHandler* resources_;
  CItemPageFilter* filter_;
  QToolBar* addressBar_;
  QComboBox* address_;
  QAction* loadImages_;
  QToolBar* personBar_;
  QLabel* person_;
  QTextBrowser* preview_;  // stands where the browser goes until it is made
  QWebEngineView* browser_ = nullptr;
  QWebEnginePage* warmPage_ = nullptr;  // until the browser takes it
  QTimer warmTimer_;
  uint64_t listMoves_ = 0;  // at the last look
  int stillLooks_ = 0;      // looks in a row that found the list as before
  QUrl previewed_;          // the address of the page the preview shows
  double zoom_ = 1.0;
  QUrl retrying_;  // the page file being shown, tried again a few times when it fails
  int retriesLeft_ = 0;
  std::unique_ptr<QPrinter> printer_;  // lives until the browser has printed
};

}  // namespace quorlane
