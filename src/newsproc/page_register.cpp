// SPDX-License-Identifier: GPL-3.0-or-later
#include "newsproc/page_register.h"

#include <string>

#include "base/url_credentials.h"
#include "store/statements.h"

namespace quorlane {

bool CPageRegister::IsPageRecorded(std::string_view url, std::string_view source) {
  CLockGuard guard(lock_);
  try {
    return quorlane::IsPageRecorded(guard, news_, url, source);
  } catch (const Ovalith::SQLException& e) {
    Diagnose(diagnostics_, "page register: %s not looked up: %s\n", MaskUrlPassword(url).c_str(), e.what());
    return false;
  }
}

void CPageRegister::RecordPage(std::string_view url, std::string_view source) {
  try {
    quorlane::RecordPage(news_, lock_, url, source);
  } catch (const Ovalith::SQLException& e) {
    Diagnose(diagnostics_, "page register: %s not recorded: %s\n", MaskUrlPassword(url).c_str(), e.what());
  }
}

}  // namespace quorlane
