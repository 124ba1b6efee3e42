// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "base/codepage.h"

namespace quorlane::status_texts {

// Status bar texts in GB2312; the UTF-8 form of each stands beside it.
inline constexpr std::string_view kStatusPrefix = "\xD7\xB4\xCC\xAC: ";                    // "状态: "
inline constexpr std::string_view kConnectionPrefix = "\xC1\xAC\xBD\xD3: ";                // "连接: "
inline constexpr std::string_view kDone = "\xCD\xEA\xB3\xC9";                              // "完成"
inline constexpr std::string_view kResolvingPrefix = "\xD5\xFD\xD4\xDA\xBD\xE2\xCE\xF6 ";  // "正在解析 "
inline constexpr std::string_view kResolvedPrefix = "\xBD\xE2\xCE\xF6 ";                   // "解析 "
inline constexpr std::string_view kResolvedSuffix = " \xCD\xEA\xB3\xC9";                   // " 完成"
inline constexpr std::string_view kConnecting =
    "\xD5\xFD\xD4\xDA\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7";  // "正在连接服务器"
inline constexpr std::string_view kConnected =
    "\xC1\xAC\xBD\xD3\xB5\xBD\xB7\xFE\xCE\xF1\xC6\xF7";  // "连接到服务器"
inline constexpr std::string_view kSending =
    "\xD5\xFD\xD4\xDA\xB7\xA2\xCB\xCD\xC7\xEB\xC7\xF3";  // "正在发送请求"
inline constexpr std::string_view kSent =
    "\xC7\xEB\xC7\xF3\xB7\xA2\xCB\xCD\xCD\xEA\xB3\xC9";  // "请求发送完成"
inline constexpr std::string_view kReceiving =
    "\xD5\xFD\xD4\xDA\xBD\xD3\xCA\xD5\xCF\xEC\xD3\xA6";  // "正在接收响应"
inline constexpr std::string_view kReceived =
    "\xCF\xEC\xD3\xA6\xBD\xD3\xCA\xD5\xCD\xEA\xB3\xC9";  // "响应接收完成"
inline constexpr std::string_view kClosing =
    "\xD5\xFD\xD4\xDA\xB9\xD8\xB1\xD5\xC1\xAC\xBD\xD3";  // "正在关闭连接"
inline constexpr std::string_view kClosed = "\xC1\xAC\xBD\xD3\xD2\xD1\xB9\xD8\xB1\xD5";  // "连接已关闭"
inline constexpr std::string_view kHandleCreated =
    "\xC1\xAC\xBD\xD3\xD2\xD1\xBD\xA8\xC1\xA2";                                           // "连接已建立"
inline constexpr std::string_view kRequestComplete = "\xC7\xEB\xC7\xF3\xCD\xEA\xB3\xC9";  // "请求完成"
inline constexpr std::string_view kRedirect = "\xD6\xD8\xB6\xA8\xCF\xF2";                 // "重定向"
inline constexpr std::string_view kBusy = "\xC3\xA6";                                     // "忙"
inline constexpr std::string_view kUnknownPrefix = "\xCE\xB4\xD6\xAA\xD7\xB4\xCC\xAC ";   // "未知状态 "

// Every composed status bar text is cut to this many bytes, on a whole character.
inline constexpr size_t kMaxStatusText = 511;

// A pane text: prefix and text, cut to the status bar's limit.
inline std::string Compose(std::string_view prefix, std::string_view text) {
  std::string composed;
  composed.reserve(prefix.size() + text.size());
  composed.append(prefix).append(text);
  if (composed.size() > kMaxStatusText) composed.resize(GbPrefix(composed, kMaxStatusText).size());
  return composed;
}

}  // namespace quorlane::status_texts
