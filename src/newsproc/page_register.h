// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "base/diagnostics.h"
#include "base/locks.h"
#include "retrieval/page_register.h"
#include "store/database.h"

namespace quorlane {

// The register of fetched pages (news_url): an article page recorded for a channel is not
// fetched again for it. Database failures count as not recorded and go to the diagnostics.
class CPageRegister final : public PageRegister {
 public:
  CPageRegister(Ovalith::Database& news, DatabaseLock& databaseLock,
                DiagnosticsSink& diagnostics = DefaultDiagnostics())
      : news_(news), lock_(databaseLock), diagnostics_(diagnostics) {}

  bool IsPageRecorded(std::string_view url, std::string_view source) override;
  // Every finished job, whatever its outcome.
  void RecordPage(std::string_view url, std::string_view source);

 private:
  Ovalith::Database& news_;
  DatabaseLock& lock_;
  DiagnosticsSink& diagnostics_;
};

}  // namespace quorlane
