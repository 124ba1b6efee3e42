#pragma once

#include <string_view>

#include "base/locks.h"
#include "retrieval/page_register.h"
#include "store/database.h"

namespace quorlane {

// The register of fetched pages (news_url): an article page recorded for a channel is not
// fetched again for it. Database failures count as not recorded.
class CPageRegister final : public PageRegister {
 public:
  CPageRegister(Ovalith::Database& news, DatabaseLock& databaseLock) : news_(news), lock_(databaseLock) {}

  bool IsPageRecorded(std::string_view url, std::string_view source) override;
  // Every finished job, whatever its outcome.
  void RecordPage(std::string_view url, std::string_view source);

 private:
  Ovalith::Database& news_;
  DatabaseLock& lock_;
};

}  // namespace quorlane
