// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <functional>
#include <map>
#include <vector>

namespace quorlane {

// Every command of the window by id: what it does, when it is enabled and ticked, and the
// actions (menu items, tool bar buttons, keys) that issue it. Update() brings every action in
// line with the rules; a disabled command never runs, whichever action asks for it.
class CCommandTable : public QObject {
  Q_OBJECT

 public:
  struct Command {
    std::function<void()> run = {};
    std::function<bool()> enabled = {};  // empty: always
    std::function<bool()> checked = {};  // empty: not checkable
  };

  explicit CCommandTable(QObject* parent) : QObject(parent) {}

  void Define(int id, Command command);
  // A new action for the command, with this caption (the text after a tab shows as its key).
  QAction* NewAction(int id, const QString& caption, QObject* owner);
  // Attaches an existing action (a button of another bar) to the command.
  void Attach(int id, QAction* action);
  // A key that issues the command from anywhere in the window; added to widget.
  QAction* NewShortcut(int id, const QKeySequence& key, QWidget* widget);

  bool Execute(int id);
  bool Enabled(int id) const;
  void Update();
  const std::vector<QKeySequence>& Shortcuts() const { return keys_; }
  std::vector<QAction*> Actions(int id) const;

 private:
  std::map<int, Command> commands_;
  std::multimap<int, QAction*> actions_;
  std::vector<QKeySequence> keys_;
};

}  // namespace quorlane
