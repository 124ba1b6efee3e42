// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/views/news_display_view.h"

#include <QAction>
#include <QLineEdit>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "base/settings.h"
#include "core/display/news_page.h"
#include "ui/common/gb_text.h"
#include "ui/views/entry_history.h"
#include "ui/views/item_page_filter.h"
#include "ui/views/res_scheme.h"

namespace quorlane {

namespace {
// Shows news items, typed addresses and the program's own pages in one pane, which begins as a
// light text preview and becomes a web engine view when a page first needs it. Navigate and
// NavigateTo both end in Load, which makes the browser or reuses it. MakeBrowser is a one-way
// swap: afterwards preview_ is null and browser_ is set. Navigate and PushAddress hand their work
// to the widget's thread; the other methods touch widgets directly and belong on it.
constexpr int kNavigationAttempts = 3;
// The list is looked at this often, and the engine warmed when it stood still this many times.
constexpr int kWarmLookMs = 250;
constexpr int kWarmStillLooks = 2;
// Zoom of the five text size levels, largest first.
constexpr double kZoom[CNewsDisplayView::kFontLevels] = {1.5, 1.25, 1.0, 0.85, 0.7};
}  // namespace

CNewsDisplayView::CNewsDisplayView(const ViewModels& views, Profile& profile, QString programPath,
                                   QWidget* parent)
    : QWidget(parent),
      views_(views),
      profile_(profile),
      programPath_(std::move(programPath)),
      resources_(new CResSchemeHandler(this)),
      filter_(new CItemPageFilter(this)),
      addressBar_(new QToolBar(this)),
      address_(new QComboBox(addressBar_)),
      personBar_(new QToolBar(this)),
      person_(new QLabel(QStringLiteral("新闻人物: "), personBar_)),
      preview_(new QTextBrowser(this)) {
  setObjectName("newsDisplay");
  addressBar_->setObjectName("addressBar");
  QAction* go = addressBar_->addAction(QIcon::fromTheme("go-jump", QIcon(":/icons/go.svg")), "转到");
  go->setData(32789);
  connect(go, &QAction::triggered, this,
          [this] { NavigateTo(QUrl::fromUserInput(address_->currentText())); });
  QAction* stop = addressBar_->addAction(QIcon::fromTheme("process-stop", QIcon(":/icons/stop.svg")), "停止");
  stop->setData(32790);
  connect(stop, &QAction::triggered, this, &CNewsDisplayView::Stop);
  addressBar_->addSeparator();
  addressBar_->addWidget(new QLabel(QStringLiteral("地址:"), addressBar_));
  address_->setObjectName("addressBox");
  address_->setEditable(true);
  address_->setMaxCount(kAddressHistory);
  address_->setInsertPolicy(QComboBox::NoInsert);
  address_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  addressBar_->addWidget(address_);
  connect(address_->lineEdit(), &QLineEdit::returnPressed, this, &CNewsDisplayView::OnAddressEntered);
  loadImages_ = addressBar_->addAction(QIcon::fromTheme("image-x-generic"), QStringLiteral("载入图片"));
  loadImages_->setObjectName("loadImages");
  loadImages_->setToolTip(QStringLiteral("载入这条新闻的远程图片"));
  loadImages_->setVisible(false);
  connect(loadImages_, &QAction::triggered, this, &CNewsDisplayView::LoadHeldImages);
  connect(filter_, &CItemPageFilter::ImageHeld, loadImages_, [this] { loadImages_->setVisible(true); });

  personBar_->setObjectName("personBar");
  QFont personFont(QStringLiteral("楷体"));
  personFont.setPixelSize(12);
  personFont.setBold(true);
  person_->setFont(personFont);
  person_->setStyleSheet("color: rgb(128, 128, 255);");
  personBar_->addWidget(person_);
  personBar_->hide();

  // A page's colours and no frame, so that the pane does not change when the browser takes
  // its place; links wait for the browser.
  QPalette page = preview_->palette();
  page.setColor(QPalette::Base, Qt::white);
  page.setColor(QPalette::Text, Qt::black);
  preview_->setPalette(page);
  preview_->setFrameShape(QFrame::NoFrame);
  preview_->setOpenLinks(false);
  preview_->document()->setDocumentMargin(10);
  preview_->setObjectName("preview");
  // The document applies its default style sheet only to HTML set later, so this has to come
  // before ShowResource fills the preview.
  if (const auto sheet = ReadProgramResource(QString::number(kStyleSheetResource))) {
    preview_->document()->setDefaultStyleSheet(FromGb(sheet->bytes.toStdString()));
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(addressBar_);
  layout->addWidget(preview_, 1);
  layout->addWidget(personBar_);
  connect(&warmTimer_, &QTimer::timeout, this, &CNewsDisplayView::WarmWhenListSettles);
  warmTimer_.start(kWarmLookMs);
}

// Each tick of warmTimer_ compares the move count with the last look's. Zero never counts as
// still, since the load has not begun. Counts of 0, 40, 90, 90, 90 give stillLooks_ 0, 0, 0, 1, 2,
// and the last look makes the page.
void CNewsDisplayView::WarmWhenListSettles() {
  // A list load moves rows from its first clear on; none moves once it has ended.
  const uint64_t moves = views_.newsList.Moves();
  stillLooks_ = moves != 0 && moves == listMoves_ ? stillLooks_ + 1 : 0;
  listMoves_ = moves;
  if (stillLooks_ < kWarmStillLooks) return;
  warmTimer_.stop();
  if (browser_ != nullptr || warmPage_ != nullptr) return;
  warmPage_ = MakePage(this);
  warmPage_->load(QUrl("about:blank"));
}

// The profile is made with the first page and shared by later ones, so the res handler and the
// request filter hold for each page. The settings are the page's own, set before anything is
// loaded into it.
QWebEnginePage* CNewsDisplayView::MakePage(QObject* parent) {
  if (webProfile_ == nullptr) {
    webProfile_ = new QWebEngineProfile(this);  // off the record: nothing kept on disk
    webProfile_->installUrlSchemeHandler("res", resources_);
    webProfile_->setUrlRequestInterceptor(filter_);
  }
  auto* page = new QWebEnginePage(webProfile_, parent);
  QWebEngineSettings* settings = page->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  return page;
}

QWebEngineView* CNewsDisplayView::Browser() {
  // The conditional makes a copy of previewed_. MakeBrowser clears previewed_ before it loads its
  // argument, so a plain reference to the member would load an empty address.
  MakeBrowser(previewed_.isEmpty() ? QUrl("about:blank") : previewed_);
  return browser_;
}

void CNewsDisplayView::MakeBrowser(const QUrl& first) {
  if (browser_ != nullptr) return;
  warmTimer_.stop();
  browser_ = new QWebEngineView(this);
  QWebEnginePage* page = warmPage_ != nullptr ? warmPage_ : MakePage(browser_);
  // A warmed page still has this view as its parent; from here on it goes with the browser.
  // Clearing warmPage_ keeps the destructor from deleting it again.
  page->setParent(browser_);
  warmPage_ = nullptr;
  browser_->setPage(page);
  browser_->setObjectName("browser");
  // SetFontLevel may have run before there was a browser; zoom_ kept its choice.
  browser_->setZoomFactor(zoom_);
  connect(browser_, &QWebEngineView::loadFinished, this, &CNewsDisplayView::OnLoadFinished);
  // Asked before the preview is hidden, as hiding takes the focus away.
  const bool focused = preview_->hasFocus();
  // replaceWidget hands back the old layout item, which the caller must delete; the preview itself
  // is not deleted with it.
  delete layout()->replaceWidget(preview_, browser_);
  preview_->hide();
  preview_->deleteLater();
  preview_ = nullptr;
  previewed_.clear();
  if (focused) browser_->setFocus();
  browser_->load(first);
}

CNewsDisplayView::~CNewsDisplayView() {
  // The page must go before the profile it was made with.
  delete browser_;
  delete warmPage_;
}

// File name and address are captured by value, since this may return before the lambda runs. The
// filter and the file must be set before Load: the address is the same for every item, so the
// requests would otherwise be judged and answered for the item before.
void CNewsDisplayView::Navigate(const std::filesystem::path& page) {
  const QString file = QString::fromStdString(page.string());
  const QUrl url(ResourceAddress(programPath_, kComposedPageName));
  QMetaObject::invokeMethod(this, [this, file, url] {
    filter_->StartPage(ItemChannelHosts(), ReadSetting(profile_, settings::kLoadRemoteImages) != 0);
    loadImages_->setVisible(false);
    resources_->SetComposedPage(file);
    retrying_ = url;
    // The first load counts as an attempt: 3 - 1 leaves 2 retries.
    retriesLeft_ = kNavigationAttempts - 1;
    Load(url);
  });
}

// Matches the first selected row's path with the channels' paths. Channels sharing that path all
// add their hosts; an empty path gives none.
std::vector<std::string> CNewsDisplayView::ItemChannelHosts() const {
  const CReportModel& list = views_.newsList;
  const std::string path = list.Text(list.FirstSelected(), list_column::kPath);
  std::vector<std::string> hosts;
  if (path.empty()) return hosts;
  for (const ChannelEntry& channel : views_.channels.CopyAll()) {
    if (channel.path == path) hosts.push_back(QUrl(FromGb(channel.address)).host().toStdString());
  }
  return hosts;
}

void CNewsDisplayView::LoadHeldImages() {
  // Comes before the reload, whose requests pass the filter again.
  filter_->AllowImages();
  loadImages_->setVisible(false);
  // Past the cache, which keeps the held pictures as failed.
  if (browser_ != nullptr) browser_->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
}

void CNewsDisplayView::PushAddress(std::string_view url) {
  // Converted before the hand-over, as the characters behind `url` need not outlive this call.
  const QString address = FromGb(url);
  QMetaObject::invokeMethod(this, [this, address] { PutAddressOnTop(address); });
}

// Loads the item page again after a failure, at most twice per Navigate: retriesLeft_ goes 2, 1, 0
// and a third failure stands. NavigateTo sets it to 0, so its pages are not retried.
void CNewsDisplayView::OnLoadFinished(bool ok) {
  if (ok || retriesLeft_ <= 0 || browser_->url() != retrying_) return;
  --retriesLeft_;
  browser_->load(retrying_);
}

void CNewsDisplayView::PutAddressOnTop(const QString& address) {
  // With the older copy taken out first, a known address in a full list of 24 only moves up; a new
  // one pushes out the last entry.
  const int existing = address_->findText(address);
  if (existing >= 0) address_->removeItem(existing);
  if (address_->count() >= kAddressHistory) address_->removeItem(address_->count() - 1);
  address_->insertItem(0, address);
  address_->setCurrentIndex(0);
}

void CNewsDisplayView::NavigateTo(const QUrl& url) {
  retriesLeft_ = 0;
  Load(url);
}

void CNewsDisplayView::Load(const QUrl& url) {
  if (browser_ == nullptr) {
    MakeBrowser(url);
    return;
  }
  browser_->load(url);
}

void CNewsDisplayView::Stop() {
  if (browser_ != nullptr) browser_->stop();
}

void CNewsDisplayView::OnAddressEntered() {
  if (const auto text = TakeEnteredText(*address_)) NavigateTo(QUrl::fromUserInput(text->trimmed()));
}

// Levels outside 0 to 4 are ignored and not stored. Level 1 gives zoom 1.25, so a 10 point font
// becomes 12.5 in the preview. Scaling starts from the widget's own font, so repeated calls do not
// multiply.
void CNewsDisplayView::SetFontLevel(int level) {
  if (level < 0 || level >= kFontLevels) return;
  zoom_ = kZoom[level];
  if (browser_ != nullptr) browser_->setZoomFactor(zoom_);
  if (preview_ != nullptr) {
    // The program's pages size their text relative to the default font, as the browser zooms.
    QFont scaled = font();
    scaled.setPointSizeF(scaled.pointSizeF() * zoom_);
    preview_->document()->setDefaultFont(scaled);
  }
  WriteSetting(profile_, settings::kFontSize, level);
}

void CNewsDisplayView::ShowResource(int resource) {
  const QUrl address(ResourceAddress(programPath_, resource));
  // Read only while there is no browser, so a value here means preview_ still exists. A failed
  // read sends the page to the browser.
  const auto page = browser_ == nullptr ? ReadProgramResource(QString::number(resource)) : std::nullopt;
  if (page) {
    preview_->setHtml(QString::fromUtf8(page->bytes));
    previewed_ = address;
  } else {
    NavigateTo(address);
  }
  address_->setEditText({});
  personBar_->hide();
}

void CNewsDisplayView::Print() {
  printer_ = std::make_unique<QPrinter>();
  QPrintDialog dialog(printer_.get(), this);
  if (dialog.exec() == QDialog::Accepted) Browser()->print(printer_.get());
}

}  // namespace quorlane
