// SPDX-License-Identifier: GPL-3.0-or-later
// A process in which another library started the SQL engine before the store set it up: its
// own program, since the engine's set-up happens once per process.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store/database.h"
#include "store/engine.h"
#include "support/temp_dir.h"

namespace quorlane {
namespace {

TEST(EngineStartedElsewhereTest, TheStoreStillOpensAndWorks) {
  ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);
  EXPECT_EQ(EnsureEngine(), SQLITE_OK);
  testing::TempDir dir;
  Ovalith::Database database;
  database.Open(dir.File("webhtml.ncx"));
  database.Executor().Execute("create table t(a); insert into t values ('kept')");
  Ovalith::ResultSet* rows = database.Executor().Select("select a from t");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->FieldText(1), "kept");
}

}  // namespace
}  // namespace quorlane
