// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_status.h"

#include "base/codepage.h"

namespace quorlane {

namespace {

// GB2312; the UTF-8 form of each stands beside it.
constexpr std::string_view kWrongCredentials =
    "\xCD\xAC\xB2\xBD\xCA\xA7\xB0\xDC: "
    "\xD3\xC3\xBB\xA7\xC3\xFB\xBB\xF2\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3";  // "同步失败:
                                                                         // 用户名或密码错误"
constexpr std::string_view kTokenExpired =
    "\xCD\xAC\xB2\xBD\xCA\xA7\xB0\xDC: \xB5\xC7\xC2\xBC\xD2\xD1\xB9\xFD\xC6\xDA, "
    "\xD6\xD8\xD0\xC2\xB5\xC7\xC2\xBC\xCE\xB4\xB3\xC9\xB9\xA6";  // "同步失败: 登录已过期, 重新登录未成功"
constexpr std::string_view kServerDown =
    "\xCD\xAC\xB2\xBD\xCA\xA7\xB0\xDC: "
    "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7";  // "同步失败: 无法连接服务器"
constexpr std::string_view kProtocol =
    "\xCD\xAC\xB2\xBD\xCA\xA7\xB0\xDC: "
    "\xB7\xFE\xCE\xF1\xC6\xF7\xB5\xC4\xBB\xD8\xB4\xF0\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1";  // "同步失败:
                                                                                         // 服务器的回答无法读取"

std::string_view Headline(SyncError error) {
  // There is no default case, so that a compiler that checks switches over enums can point out a
  // new SyncError without a headline.
  switch (error) {
    case SyncError::kNone:
      return {};
    case SyncError::kWrongCredentials:
      return kWrongCredentials;
    case SyncError::kTokenExpired:
      return kTokenExpired;
    case SyncError::kServerDown:
      return kServerDown;
    case SyncError::kProtocol:
      return kProtocol;
  }
  return {};
}

}  // namespace

// Puts the detail in brackets behind the headline. The headline is GB2312 already and the detail
// is not, so the detail alone is converted; appended as it is, it would leave two encodings in one
// message.
std::string SyncErrorMessage(const SyncStatus& status) {
  std::string message(Headline(status.error));
  // A 503 answer, with the detail "HTTP 503", ends in " (HTTP 503)". Without a headline the detail
  // is left out too, which keeps kNone empty.
  if (!message.empty() && !status.detail.empty())
    message.append(" (").append(Utf8ToGb(status.detail)).append(")");
  return message;
}

}  // namespace quorlane
