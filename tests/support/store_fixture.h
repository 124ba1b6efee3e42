// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include "base/locks.h"
#include "store/database.h"
#include "store/statements.h"
#include "support/temp_dir.h"

namespace quorlane::testing {

// Both databases, freshly created with their tables in a temporary data folder.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    channels.Open(dir.File("vellora.ncx"));
    news.Open(dir.File("webhtml.ncx"));
    EnsureStoreTables(CLockGuard(locks.database), news, channels);
  }

  TempDir dir;
  SharedLocks locks;
  Ovalith::Database channels;
  Ovalith::Database news;
};

}  // namespace quorlane::testing
