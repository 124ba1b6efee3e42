#include "newsproc/page_register.h"

#include "store/statements.h"

namespace quorlane {

bool CPageRegister::IsPageRecorded(std::string_view url, std::string_view source) {
  CLockGuard guard(lock_);
  try {
    return quorlane::IsPageRecorded(guard, news_, url, source);
  } catch (const Ovalith::SQLException&) {
    return false;
  }
}

void CPageRegister::RecordPage(std::string_view url, std::string_view source) {
  try {
    quorlane::RecordPage(news_, lock_, url, source);
  } catch (const Ovalith::SQLException&) {
    // Not recorded; nothing is reported.
  }
}

}  // namespace quorlane
