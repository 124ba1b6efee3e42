// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/new_channel_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

#include "ui/common/chinese_texts.h"
#include "ui/common/gb_text.h"
#include "ui/common/message_box.h"
#include "ui/dialogs/dialog_header.h"
#include "ui/dialogs/feed_choice_dlg.h"

namespace quorlane {

namespace {

// Subscribes channels, makes and removes directories and clears everything. mode_ decides what the
// address field and button3_ mean; ApplyMode sets the texts, and FillTree fills the tree and the
// hidden directories_, whose current entry is the target. In channel mode OK goes through a
// background fetch to TakeOffer and from there to SubscribeWithName; in directory mode it goes
// straight to MakeDirectoryNamed. Both end in AfterChange, which reloads the trees. While
// titleFetch_ runs, SetBusy holds the controls.
constexpr int kDirectoryRole = Qt::UserRole;    // the directory's number; 0 for the top and channels
constexpr int kChannelRole = Qt::UserRole + 1;  // a channel node
const QString kBlankUrl = QStringLiteral("http://");

bool IsChannel(const QTreeWidgetItem* item) { return item->data(0, kChannelRole).toBool(); }
int DirectoryOf(const QTreeWidgetItem* item) { return item->data(0, kDirectoryRole).toInt(); }

// The first node, in tree order, that carries this directory number; channels are skipped.
QTreeWidgetItem* FindDirectoryNode(QTreeWidget* tree, int directory) {
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    if (!IsChannel(*it) && DirectoryOf(*it) == directory) return *it;
  }
  return nullptr;
}

// Why an address gave no channel title to name it after.
QString WhyNoTitle(const QString& address, const FetchOutcome& fetch) {
  // A failed fetch is told apart from a document that arrived but has no channel title.
  if (!fetch.Ok()) {
    return QStringLiteral("无法读取 %1：%2。")
        .arg(address, ChineseText(QString::fromStdString(DescribeFetchOutcome(fetch))));
  }
  return QStringLiteral("%1 的文档不是新闻源（没有频道标题）。").arg(address);
}

}  // namespace

// Widgets made without a text here, such as ok_ and button3_, get it from ApplyMode, which the
// constructor calls last, when the connections are in place.
CNewChannelDlg::CNewChannelDlg(CVelloraApp& app, Mode mode, QWidget* parent)
    : QDialog(parent),
      app_(app),
      mode_(mode),
      prompt_(this),
      titleFetch_(new CBackgroundTask(this)),
      type_(new QComboBox(this)),
      tree_(new QTreeWidget(this)),
      header_(NewDialogHeader(this)),
      urlLabel_(new QLabel(this)),
      url_(new QLineEdit(this)),
      nameLabel_(new QLabel(QStringLiteral("描述(&D):"), this)),
      name_(new QLineEdit(this)),
      parentLabel_(new QLabel(this)),
      parentName_(new QLineEdit(this)),
      directories_(new QComboBox(this)),
      tip_(new QLabel(QStringLiteral("提示:\n\n． 如果没有填入频道描述，系统将尝试连接获得频道标题"), this)),
      button3_(new QPushButton(this)),
      ok_(new QPushButton(this)),
      cancel_(new QPushButton(QStringLiteral("取消(&C)"), this)) {
  setWindowTitle(QStringLiteral("新建..."));
  type_->setObjectName("itemType");
  tree_->setObjectName("directoryTree");
  url_->setObjectName("address");
  name_->setObjectName("name");
  parentName_->setObjectName("directoryName");
  directories_->setObjectName("directoryList");
  tip_->setObjectName("tip");
  button3_->setObjectName("button3");
  ok_->setObjectName("ok");
  cancel_->setObjectName("cancel");

  // The order matches Mode: entry 0 is kChannelMode and entry 1 kDirectoryMode. The index handler
  // and setCurrentIndex(mode_) both rely on it.
  type_->addItems({QStringLiteral("频道"), QStringLiteral("目录")});
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Only shows the target; the choice is made in tree_ and kept in directories_.
  parentName_->setReadOnly(true);
  directories_->hide();
  urlLabel_->setBuddy(url_);
  nameLabel_->setBuddy(name_);
  parentLabel_->setBuddy(parentName_);
  ok_->setDefault(true);
  ok_->setEnabled(false);

  auto* typeLabel = new QLabel(QStringLiteral("新建项目:"), this);
  auto* fields = new QGridLayout;
  fields->addWidget(urlLabel_, 0, 0);
  fields->addWidget(url_, 0, 1);
  fields->addWidget(nameLabel_, 1, 0);
  fields->addWidget(name_, 1, 1);
  fields->addWidget(parentLabel_, 2, 0);
  fields->addWidget(parentName_, 2, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(header_);
  right->addLayout(fields);
  right->addWidget(tip_);
  right->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(typeLabel);
  left->addWidget(type_);
  left->addWidget(tree_);
  auto* panes = new QHBoxLayout;
  panes->addLayout(left, 2);
  panes->addWidget(NewSunkenSeparator(this));
  panes->addLayout(right, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(button3_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(panes);
  layout->addLayout(buttons);
  resize(640, 400);
  ChainTabOrder({type_, tree_, url_, name_, parentName_, button3_, ok_, cancel_});

  connect(type_, &QComboBox::currentIndexChanged, this, [this](int index) {
    mode_ = index == kDirectoryMode ? kDirectoryMode : kChannelMode;
    ApplyMode();
  });
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CNewChannelDlg::OnSelectionChanged);
  connect(url_, &QLineEdit::textChanged, this, &CNewChannelDlg::OnTextChanged);
  connect(name_, &QLineEdit::textChanged, this, &CNewChannelDlg::OnTextChanged);
  connect(ok_, &QPushButton::clicked, this, &CNewChannelDlg::OnOk);
  connect(button3_, &QPushButton::clicked, this, &CNewChannelDlg::OnButton3);
  connect(cancel_, &QPushButton::clicked, this, &CNewChannelDlg::reject);
  connect(titleFetch_, &CBackgroundTask::RunningChanged, this, &CNewChannelDlg::SetBusy);

  url_->setText(kBlankUrl);
  url_->selectAll();
  url_->setFocus();
  {
    // Without the blocker, opening in directory mode would change the index from 0 to 1 and run
    // ApplyMode from the signal as well as from the call below.
    const QSignalBlocker quiet(type_);
    type_->setCurrentIndex(mode_);
  }
  ApplyMode();
}

int CNewChannelDlg::TargetDirectory() const { return directories_->currentData().toInt(); }

void CNewChannelDlg::ApplyMode() {
  const bool channels = mode_ == kChannelMode;
  header_->setText(channels ? QStringLiteral(" 新频道") : QStringLiteral(" 新目录"));
  urlLabel_->setText(channels ? QStringLiteral("频道 &URL:") : QStringLiteral("目录名(&N):"));
  // Drops what was typed for the other mode. The change of text also reaches OnTextChanged, so a
  // switch to directory mode disables OK until a name is typed.
  url_->setText(channels ? kBlankUrl : QString());
  url_->selectAll();
  nameLabel_->setEnabled(channels);
  name_->setEnabled(channels);
  name_->clear();
  parentLabel_->setText(channels ? QStringLiteral("所属目录(&T):") : QStringLiteral("父目录(&F):"));
  tip_->setVisible(channels);
  ok_->setText(channels ? QStringLiteral("订阅频道(&A)") : QStringLiteral("新建目录(&A)"));
  // "描述(&D)" takes D in channel mode; in directory mode its field is disabled.
  button3_->setText(channels ? QStringLiteral("清除所有频道(&L)") : QStringLiteral("删除当前目录(&D)"));
  // Must come before FillTree, whose ShowTarget enables the button again in directory mode when
  // the selected directory may go.
  button3_->setEnabled(channels);
  FillTree();
  url_->setFocus();
  tree_->topLevelItem(0)->setExpanded(true);
}

void CNewChannelDlg::FillTree() {
  // Remembers the parent of the selected item by its number, since clear() below deletes the items
  // themselves. With a top-level item selected, or none, nothing is remembered.
  std::optional<int> remembered;
  const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
  if (!selected.isEmpty() && selected.front()->parent() != nullptr) {
    remembered = DirectoryOf(selected.front()->parent());
  }

  const StoreRead<std::vector<DirectoryNode>> read = ReadDirectoryNodes(Channels(), mode_ == kChannelMode);
  // Two reads feed two views: the nodes give the tree its shape, the entries fill the hidden list.
  const StoreRead<std::vector<DirectoryEntry>> listed = ListDirectories(Channels());
  // What was read is shown; the first failure is said once.
  CMessageBox::InformOnFailure(this, read.store.Ok() ? listed.store : read.store);
  const std::vector<DirectoryNode>& nodes = read.value;
  const std::vector<DirectoryEntry>& rows = listed.value;
  // Held until the method returns. Otherwise clear() and the restored selection could run
  // OnSelectionChanged, which searches directories_ before it is refilled and moves the focus.
  const QSignalBlocker quiet(tree_);
  tree_->clear();
  std::vector<QTreeWidgetItem*> items;
  items.reserve(nodes.size());
  for (const DirectoryNode& node : nodes) {
    // node.parent is an index into nodes, and items grows in step with them, so each parent must
    // be listed before its children.
    auto* item = node.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(items[node.parent]);
    item->setText(0, FromGb(node.name));
    item->setData(0, kDirectoryRole, node.directory);
    item->setData(0, kChannelRole, node.channel);
    const QStyle::StandardPixmap icon = node.channel    ? QStyle::SP_FileIcon
                                        : items.empty() ? QStyle::SP_DriveNetIcon
                                                        : QStyle::SP_DirIcon;
    item->setIcon(0, style()->standardIcon(icon));
    items.push_back(item);
  }

  QTreeWidgetItem* restored = nullptr;
  if (remembered) {
    restored = FindDirectoryNode(tree_, *remembered);
    // If the selected item was in directory 4, the first item now under 4 is selected, be it a
    // channel or a directory; when 4 has no children left, 4 itself is.
    if (restored != nullptr && restored->childCount() > 0) restored = restored->child(0);
    if (restored != nullptr) {
      for (QTreeWidgetItem* up = restored->parent(); up != nullptr; up = up->parent()) up->setExpanded(true);
      restored->setSelected(true);
      tree_->setCurrentItem(restored);
    }
  }

  directories_->clear();
  directories_->addItem(QStringLiteral("我的新闻"), 0);
  for (const DirectoryEntry& row : rows) directories_->addItem(FromGb(row.name), row.number);
  // A restored channel carries number 0 and so leads to entry 0, the top level. A number that is
  // not in the list gives -1, which the next line turns into 0 as well.
  const int index = restored != nullptr ? directories_->findData(DirectoryOf(restored)) : 0;
  directories_->setCurrentIndex(index < 0 ? 0 : index);
  // The selection came back without a signal, and the node may have gained a child or gone.
  ShowTarget(restored);
}

// Sets the target by way of the signal: setCurrentItem runs OnSelectionChanged, which moves
// directories_. It therefore has to be called after FillTree, where signals of the tree are
// blocked. If the directory is gone, the selection that FillTree left stays.
void CNewChannelDlg::SelectDirectoryNode(int directory) {
  QTreeWidgetItem* node = FindDirectoryNode(tree_, directory);
  if (node == nullptr) return;
  for (QTreeWidgetItem* up = node; up != nullptr; up = up->parent()) up->setExpanded(true);
  tree_->setCurrentItem(node);
}

void CNewChannelDlg::OnSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
  // A click on a channel returns before the hidden list is touched, so the last chosen directory
  // remains the target.
  if (selected.isEmpty() || IsChannel(selected.front())) return;
  const QTreeWidgetItem* node = selected.front();
  // An entry has to agree with the node in number and in name; the first that does becomes the
  // target.
  for (int i = 0; i < directories_->count(); ++i) {
    if (directories_->itemData(i).toInt() == DirectoryOf(node) &&
        directories_->itemText(i) == node->text(0)) {
      directories_->setCurrentIndex(i);
      break;
    }
  }
  ShowTarget(node);
  url_->setFocus();
}

void CNewChannelDlg::ShowTarget(const QTreeWidgetItem* node) {
  // A channel node, restored after a change, leaves the target to the hidden list.
  parentName_->setText(node == nullptr   ? QString()
                       : IsChannel(node) ? directories_->currentText()
                                         : node->text(0));
  // Only a directory without subdirectories may go; the top level is no directory row.
  if (mode_ == kDirectoryMode) {
    button3_->setEnabled(node != nullptr && node->childCount() == 0 && DirectoryOf(node) != 0);
  }
}

void CNewChannelDlg::OnTextChanged() { ok_->setEnabled(!url_->text().trimmed().isEmpty()); }

void CNewChannelDlg::OnOk() {
  if (titleFetch_->Running()) return;
  const QString address = url_->text().trimmed();
  const QString name = name_->text().trimmed();
  if (mode_ == kDirectoryMode) {
    // In this mode url_ holds the name of the new directory, not an address.
    MakeDirectoryNamed(address);
    return;
  }
  // Fetched with a name too: a site's page may announce feeds to subscribe instead.
  auto offer = std::make_shared<ChannelOffer>();
  const std::string url = ToGb(address);
  // The first callback fills the offer and the second reads it; shared ownership keeps it alive
  // after OnOk has returned. Address and name are copies taken at the click.
  titleFetch_->Start(
      [this, url, offer](const TransferLimits& limits) { *offer = FetchChannelOffer(url, prompt_, limits); },
      [this, address, name, offer] { TakeOffer(address, name, *offer); });
}

// Settles a finished fetch in a fixed order: announced feeds, then a typed name, then the
// document's own title, and last a message that a name is needed. A typed name comes before any
// look at the fetch result, so with no feeds on offer it is enough even when the fetch failed.
void CNewChannelDlg::TakeOffer(const QString& address, const QString& name, const ChannelOffer& offer) {
  if (!offer.feeds.empty()) {
    CFeedChoiceDlg choice(address, offer.feeds, this);
    if (choice.exec() != QDialog::Accepted) {
      url_->setFocus();
      return;
    }
    // An empty choice stands for the page itself and falls through to the naming below, with the
    // address as first typed.
    if (!choice.Choice().isEmpty()) {
      // The feed goes the way of a typed address: named after its channel title unless named.
      url_->setText(choice.Choice());
      // Starts a second fetch, now of the feed, with any typed name still in name_. OnOk returns
      // at once while titleFetch_ runs, so this relies on the first fetch counting as ended when
      // its second callback is called.
      OnOk();
      return;
    }
  }
  if (!name.isEmpty()) {
    SubscribeWithName(address, name);
    return;
  }
  if (!offer.title.empty()) {
    name_->setText(FromGb(offer.title));
    name_->selectAll();
    // On No the title stays in the field, selected for editing. The next OK finds a name there and
    // takes the branch for typed names.
    if (!CMessageBox::AskYesNo(this, QStringLiteral("使用频道名称「%1」吗？").arg(FromGb(offer.title)))) {
      name_->setFocus();
      return;
    }
    SubscribeWithName(address, name_->text().trimmed());
    return;
  }
  CMessageBox::Inform(this, WhyNoTitle(address, offer.fetch) + QStringLiteral("\n必须输入频道名称。"));
  name_->setFocus();
}

// Only a successful subscription clears the fields; after a refusal the typed texts stay for
// correction. AfterChange runs for every outcome.
void CNewChannelDlg::SubscribeWithName(const QString& url, const QString& name) {
  // Taken before AfterChange, because FillTree refills directories_ and may leave another entry
  // current.
  const int target = TargetDirectory();
  std::string message;
  switch (FileChannel(Channels(), ToGb(url), ToGb(name), target, message)) {
    case SubscribeStatus::kSubscribed:
      url_->setText(kBlankUrl);
      url_->selectAll();
      name_->clear();
      break;
    case SubscribeStatus::kDuplicate:
      CMessageBox::Inform(this, QStringLiteral("相同名称或描述的频道已存在，请重新编辑。"));
      break;
    case SubscribeStatus::kStoreFailed:
      // Nothing was added; the trees are reloaded all the same.
      CMessageBox::InformOnFailure(this, {message});
      break;
    default:
      CMessageBox::Inform(this, FromGb(message));
      break;
  }
  url_->setFocus();
  AfterChange(target);
}

// Follows the same course as SubscribeWithName: keep the target, try, clear the fields only on
// success, then reload and select the target again.
void CNewChannelDlg::MakeDirectoryNamed(const QString& name) {
  const int target = TargetDirectory();
  const DirectoryResult result = MakeDirectory(Channels(), ToGb(name), target);
  switch (result.status) {
    case DirectoryStatus::kMade:
      // Emptied rather than set to kBlankUrl, as the field takes a name in this mode.
      url_->clear();
      name_->clear();
      break;
    case DirectoryStatus::kDuplicate:
      CMessageBox::Inform(this, QStringLiteral("当前目录中相同名称的子目录已存在，请重新编辑。"));
      break;
    case DirectoryStatus::kBadText:
      CMessageBox::Inform(this, FromGb(result.message));
      break;
    case DirectoryStatus::kStoreFailed:
      // Nothing was added; the trees are reloaded all the same.
      CMessageBox::InformOnFailure(this, {result.message});
      break;
    default:
      break;  // the parent went meanwhile; the reload shows what is left
  }
  url_->setFocus();
  AfterChange(target);
}

// The order matters. FillTree reads the directories afresh but restores only a neighbour of the
// old selection; SelectDirectoryNode then goes back to the directory that was the target, so
// several items can be added to it in a row.
void CNewChannelDlg::AfterChange(int target) {
  CMessageBox::InformOnFailure(this, app_.ReloadChannelTree());
  FillTree();
  SelectDirectoryNode(target);
}

void CNewChannelDlg::OnButton3() {
  if (mode_ == kDirectoryMode) {
    // A directory that is gone already (or the top, which stays) shows so after the reload; one
    // that failed to go stays, and the trees are reloaded all the same.
    const DirectoryResult removed = RemoveDirectory(Channels(), TargetDirectory());
    if (removed.status == DirectoryStatus::kStoreFailed)
      CMessageBox::InformOnFailure(this, {removed.message});
    CMessageBox::InformOnFailure(this, app_.ReloadChannelTree());
  } else {
    // Everything the user has subscribed and stored goes: asked first.
    if (!CMessageBox::AskYesNo(this, QStringLiteral("确定要删除所有频道、目录和已保存的新闻吗？"))) return;
    CMessageBox::InformOnFailure(this, app_.ClearAllChannels());
  }
  // AfterChange is not used here, since the target may be the very directory that was removed.
  // FillTree selects the first item left under its parent, or the parent when none is left.
  FillTree();
}

// Follows titleFetch_ through RunningChanged. cancel_ is left out of the list, so that reject can
// still be reached to stop the fetch.
void CNewChannelDlg::SetBusy(bool busy) {
  // Only channel mode fetches, where every control but OK is enabled.
  for (QWidget* control : std::initializer_list<QWidget*>{type_, tree_, url_, name_, button3_, ok_}) {
    control->setEnabled(!busy);
  }
  // The loop enabled OK without a look at the address; this puts the rule of OnTextChanged back in
  // force.
  if (!busy) OnTextChanged();
}

void CNewChannelDlg::reject() {
  // Escape and the window's close button arrive here too. The dialog must outlast the fetch, whose
  // callbacks use prompt_ and this, so a running one is cancelled and the window stays open.
  if (titleFetch_->Running()) {
    titleFetch_->Cancel();
    url_->setFocus();
    return;
  }
  QDialog::reject();
}

}  // namespace quorlane
