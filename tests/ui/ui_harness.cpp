// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_harness.h"

#include "base/codepage.h"
#include "feeds/feed_date.h"
#include "store/statements.h"
#include "support/app_insides.h"
#include "ui/common/gb_text.h"

namespace quorlane::testing {

namespace {
// Upper limit for the waits on the core becoming ready and on the window closing; both end as soon
// as their condition holds.
constexpr int kStartWaitMs = 30000;
}

CUiHarness::CUiHarness() {
  // The runtime folder of the single-instance lock, private to this test.
  const auto runtime = dir_.path() / "runtime";
  std::filesystem::create_directories(runtime);
  // The XDG rules want the runtime folder open to its owner alone.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  // Holds for the whole process, and has to be set before Launch creates the program.
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
}

CUiHarness::~CUiHarness() { Stop(); }

// Opens both databases, makes sure their tables exist, runs work and closes them again. The lock
// taken for EnsureStoreTables is a temporary that ends with that statement, so work can take
// locks_.database itself, as ReadFlag does. Note the order: work gets channels first,
// EnsureStoreTables news first.
void CUiHarness::WithStore(const std::function<void(Ovalith::Database&, Ovalith::Database&)>& work) {
  Ovalith::Database channels;
  Ovalith::Database news;
  channels.Open((dir_.path() / "vellora.ncx").string());
  news.Open((dir_.path() / "webhtml.ncx").string());
  EnsureStoreTables(CLockGuard(locks_.database), news, channels);
  work(channels, news);
  channels.Close();
  news.Close();
}

void CUiHarness::AddDirectory(const std::string& name, int id, int parent) {
  char ids[2][16];
  // Ids are stored as eight digits with leading zeros: 3 becomes "00000003", and the default
  // parent 0 "00000000".
  std::snprintf(ids[0], sizeof ids[0], "%08d", id);
  std::snprintf(ids[1], sizeof ids[1], "%08d", parent);
  WithStore([&](Ovalith::Database& channels, Ovalith::Database&) {
    // A failing QVERIFY leaves only the lambda, so WithStore still closes both databases.
    QVERIFY(quorlane::AddDirectory(channels, locks_.database, Utf8ToGb(name), ids[0], ids[1]));
  });
}

void CUiHarness::AddChannel(const std::string& url, const std::string& name, int directory) {
  char id[16];
  std::snprintf(id, sizeof id, "%08d", directory);
  WithStore([&](Ovalith::Database& channels, Ovalith::Database&) {
    QVERIFY(quorlane::AddChannel(channels, locks_.database, url, Utf8ToGb(name), id));
  });
}

void CUiHarness::AddItem(const std::string& title, const std::string& url, const std::string& source,
                         const std::string& content, int minutesAgo) {
  // Minutes become seconds before now: the default of 1 dates the item 60 seconds back.
  const std::string time = FormatTimestamp(CurrentTimeValue() - minutesAgo * 60);
  const std::string gbTitle = Utf8ToGb(title);
  const std::string gbContent = Utf8ToGb(content);
  WithStore([&](Ovalith::Database&, Ovalith::Database& news) {
    QVERIFY(StoreNewsItemRow(news, locks_.database, {gbTitle, url, time, source, gbContent}));
  });
}

std::string CUiHarness::ReadFlag(const std::string& url) {
  std::string flag;
  auto read = [&](const HeldLock<DatabaseLock>& held, Ovalith::Database& news) {
    if (const auto item = SelectNewsItem(held, news, url)) flag = item->readflag;
  };
  if (app_) {
    // While the program runs, the read goes through the core's own open database under the core's
    // lock; otherwise the files are opened just for this read.
    read(CLockGuard(InsideOf(Core()).locks.database), InsideOf(Core()).news);
  } else {
    WithStore([&](Ovalith::Database&, Ovalith::Database& news) { read(CLockGuard(locks_.database), news); });
  }
  return flag;
}

bool CUiHarness::Launch() {
  app_ = std::make_unique<CDesktopApp>(CDesktopApp::Options{
      .dataDir = dir_.path().string(), .programPath = QCoreApplication::applicationFilePath()});
  if (!app_->Claim()) return false;
  if (!app_->Start()) {
    // Without app_, a later Stop has nothing to close and returns true at once.
    app_.reset();
    return false;
  }
  QApplication::setActiveWindow(&Frame());
  return true;
}

bool CUiHarness::Start() {
  // The order counts, and the first failure ends the chain: the window must exist before it can be
  // exposed, and Settle comes once the core is ready.
  return Launch() && QTest::qWaitForWindowExposed(&Frame()) &&
         QTest::qWaitFor([this] { return Core().Ready(); }, kStartWaitMs) && Settle();
}

bool CUiHarness::Settle() {
  // Waiting comes first, so that the rows of the last load are already pending when the two models
  // apply them.
  InsideOf(Core()).loader.Wait();  // the loaders never wait for this thread
  Frame().Tree().Model().ApplyPending();
  Frame().List().Model().ApplyPending();
  return true;
}

bool CUiHarness::Stop() {
  if (!app_) return true;
  // A window that has already closed would not send Closed again, and the wait below would run its
  // full 30 seconds.
  if (Frame().HasClosed()) {
    app_.reset();
    return true;
  }
  bool closed = false;
  // Connected before close(), which may send the signal before it returns.
  QObject::connect(&Frame(), &CMainFrame::Closed, [&closed] { closed = true; });
  Frame().close();
  const bool ended = QTest::qWaitFor([&closed] { return closed; }, kStartWaitMs);
  // Dropped even after a timeout, while the local that the connection writes to still exists.
  app_.reset();
  return ended;
}

QString CellText(const CReportModel& model, int row, int column) { return FromGb(model.Text(row, column)); }

void ClickRow(CReportView& view, int flatRow, Qt::KeyboardModifiers modifiers) {
  const QModelIndex index = view.Model().IndexOf(flatRow);
  view.scrollTo(index);
  // The view may lay out its rows later than the scroll, and an empty rectangle has no centre
  // worth clicking.
  QVERIFY(QTest::qWaitFor([&] { return !view.visualRect(index).isEmpty(); }));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(index).center());
}

int TreeRow(const CReportModel& tree, const QString& name) {
  for (int row = 0; row < tree.RowCount(); ++row) {
    if (CellText(tree, row, 0) == name) return row;
  }
  return -1;
}

}  // namespace quorlane::testing
