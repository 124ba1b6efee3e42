// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frame/command_table.h"

#include <QWidget>

namespace quorlane {

// Routes the window's actions through commands kept by id. A triggered action comes back to
// Execute(), which checks the command's rule, runs it and refreshes all actions. Define() has to
// come before Attach() for a checkable command, because Attach() looks for the checked rule once.
void CCommandTable::Define(int id, Command command) { commands_[id] = std::move(command); }

void CCommandTable::Attach(int id, QAction* action) {
  action->setData(id);
  const auto found = commands_.find(id);
  if (found != commands_.end() && found->second.checked) action->setCheckable(true);
  connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
  actions_.emplace(id, action);
}

QAction* CCommandTable::NewAction(int id, const QString& caption, QObject* owner) {
  auto* action = new QAction(caption, owner);
  Attach(id, action);
  return action;
}

QAction* CCommandTable::NewShortcut(int id, const QKeySequence& key, QWidget* widget) {
  auto* action = new QAction(widget);
  action->setShortcut(key);
  action->setShortcutContext(Qt::ApplicationShortcut);
  widget->addAction(action);
  keys_.push_back(key);
  Attach(id, action);
  return action;
}

bool CCommandTable::Enabled(int id) const {
  const auto found = commands_.find(id);
  return found != commands_.end() && found->second.run && (!found->second.enabled || found->second.enabled());
}

bool CCommandTable::Execute(int id) {
  if (!Enabled(id)) return false;
  commands_.at(id).run();
  // The command may have changed what other commands' rules depend on.
  Update();
  return true;
}

void CCommandTable::Update() {
  // Each rule once, however many actions share it.
  std::map<int, std::pair<bool, bool>> states;
  for (const auto& [id, command] : commands_)
    states[id] = {Enabled(id), command.checked && command.checked()};
  for (auto& [id, action] : actions_) {
    // An action whose id has no command gets a fresh {false, false} here and is disabled.
    const auto [enabled, checked] = states[id];
    action->setEnabled(enabled);
    // setChecked() does not emit triggered, so this cannot lead back into Execute(). It also
    // undoes the tick Qt flips on a click when the rule says otherwise.
    if (action->isCheckable()) action->setChecked(checked);
  }
}

std::vector<QAction*> CCommandTable::Actions(int id) const {
  std::vector<QAction*> found;
  for (auto [it, end] = actions_.equal_range(id); it != end; ++it) found.push_back(it->second);
  return found;
}

}  // namespace quorlane
