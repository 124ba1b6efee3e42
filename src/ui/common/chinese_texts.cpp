// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/chinese_texts.h"

#include <QRegularExpression>
#include <vector>

namespace quorlane {

namespace {

// One message of the core and its Chinese text. {1} stands for the first captured part as it
// was written, {t1} for that part told in Chinese in turn.
struct Rule {
  const char* english;  // a regular expression for the whole message
  const char* chinese;
};

constexpr Rule kRules[] = {
    // How a fetch ended.
    {"HTTP (\\d+)", "服务器回答 HTTP {1}"},
    {"HTTP (\\d+) (.+)", "服务器回答 HTTP {1} {2}"},
    {"not an http or https address", "不是 http 或 https 地址"},
    {"cannot find the host of (.+)", "找不到服务器 {1}"},
    {"cannot connect to (.+)", "无法连接到 {1}"},
    {"timed out after (\\d+) s", "{1} 秒后超时"},
    {"certificate refused by (.+)", "{1} 的证书未能通过验证"},
    {"too many redirections", "重定向次数过多"},
    {"a redirection could not be followed", "无法跟随重定向"},
    {"body over the cap", "文档超过大小上限"},
    {"header too long", "响应头过长"},
    {"login refused", "服务器拒绝登录"},
    {"transfer failed: (.+)", "传输失败：{1}"},
    // Names and addresses that cannot be stored.
    {"(the address|the name|the channel title) is longer than (\\d+) bytes", "{t1}超过 {2} 字节"},
    {"(the address|the name|the channel title) holds a control character", "{t1}含有控制字符"},
    {"the address", "地址"},
    {"the name", "名称"},
    {"the channel title", "频道标题"},
    // Store failures, with the engine's own words after them.
    {"the disk is full: (.*)", "磁盘已满：{1}"},
    {"the store cannot be written: (.*)", "数据库无法写入：{1}"},
    {"the store file is damaged: (.*)", "数据库文件已损坏：{1}"},
    {"the store is locked by another program: (.*)", "数据库被其他程序锁定：{1}"},
    {"the store failed: (.*)", "数据库操作失败：{1}"},
    {"the store (.+) cannot be opened: (.+)", "无法打开数据库 {1}：{t2}"},
    {"the store (.+) is a folder, not a store file", "数据库 {1} 是一个文件夹，不是数据库文件"},
    {"cannot create the folder (.+): (.+)", "无法创建文件夹 {1}：{2}"},
    // The export of a channel group.
    {"(not every channel could be read: .+); (cannot write .+)", "{t1}；{t2}"},
    {"not every channel could be read: (.+)", "未能读出全部频道：{t1}"},
    {"cannot write (.+): (.+)", "无法写入 {1}：{2}"},
    {"cannot write (.+)", "无法写入 {1}"},
    // A damaged settings file.
    {"the settings file (.+) was damaged; it is kept as (.+), and the settings start from their defaults",
     "设置文件 {1} 已损坏，已另存为 {2}，设置已恢复为默认值"},
    {"the settings file (.+) was damaged; it could not be kept aside, and the settings start from their "
     "defaults",
     "设置文件 {1} 已损坏且无法另存，设置已恢复为默认值"},
};

struct CompiledRule {
  QRegularExpression english;
  QString chinese;
};

const std::vector<CompiledRule>& Rules() {
  static const std::vector<CompiledRule> rules = [] {
    std::vector<CompiledRule> compiled;
    for (const Rule& rule : kRules) {
      compiled.push_back(
          {QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(rule.english))),
           QString::fromUtf8(rule.chinese)});
    }
    return compiled;
  }();
  return rules;
}

QString Filled(const QString& chinese, const QRegularExpressionMatch& match) {
  static const QRegularExpression slot(QStringLiteral("\\{(t?)(\\d)\\}"));
  QString text;
  qsizetype done = 0;
  for (QRegularExpressionMatchIterator it = slot.globalMatch(chinese); it.hasNext();) {
    const QRegularExpressionMatch found = it.next();
    text += chinese.mid(done, found.capturedStart() - done);
    const QString part = match.captured(found.captured(2).toInt());
    text += found.captured(1).isEmpty() ? part : ChineseText(part);
    done = found.capturedEnd();
  }
  return text + chinese.mid(done);
}

}  // namespace

QString ChineseText(const QString& message) {
  for (const CompiledRule& rule : Rules()) {
    const QRegularExpressionMatch match = rule.english.match(message);
    if (match.hasMatch()) return Filled(rule.chinese, match);
  }
  return message;
}

}  // namespace quorlane
