// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/database.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "plain_connection.h"
#include "support/temp_dir.h"

namespace Ovalith {
namespace {

using quorlane::testing::PlainConnection;
using quorlane::testing::ReadFileBytes;
using quorlane::testing::TempDir;
using quorlane::testing::WriteFileBytes;

// Runs work and gives the exception it must throw.
SQLException Thrown(const std::function<void()>& work) {
  try {
    // Any other exception type passes through to the test framework, which then fails the test.
    work();
  } catch (const SQLException& e) {
    return e;
  }
  // Reached only when work returned normally. The failure is not fatal, so the caller goes on with
  // the placeholder below and its own checks fail as well.
  ADD_FAILURE() << "no SQLException";
  return SQLException("none");
}

// Checks code and message together. Code 0 goes with errors the wrapper raises in its own words,
// such as "Invalid column number"; the other codes are the engine's.
void ExpectFailure(const std::function<void()>& work, int32_t code, const std::string& message) {
  const SQLException e = Thrown(work);
  EXPECT_EQ(e.Code(), code);
  EXPECT_EQ(e.Message(), message);
}

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { database_.Open(path_); }
  // Asks for the executor afresh each time, because NewQuery puts another one in its place.
  Query& query() { return database_.Executor(); }

  // Members are built in this order and destroyed in reverse: path_ needs dir_ for its
  // initializer, and database_ must be gone before the folder is.
  TempDir dir_;
  std::string path_ = dir_.File("webhtml.ncx");
  Database database_;
};

TEST(SQLExceptionTest, MessagesComeFromTheCodeTable) {
  EXPECT_EQ(SQLException(1).Message(), "SQL error or missing database");
  EXPECT_EQ(SQLException(19).Message(), "Abort due to contraint violation");
  EXPECT_EQ(SQLException(23).Message(), "Authorization denied");
  // Codes without a text of their own share one message but keep their number, so a caller can
  // still tell them apart.
  for (int32_t code : {0, 24, 26, 101, -1}) {
    EXPECT_EQ(SQLException(code).Message(), "Unknown database error") << code;
    EXPECT_EQ(SQLException(code).Code(), code);
  }
  EXPECT_EQ(SQLException("own text").Code(), 0);
}

TEST_F(DatabaseTest, NewFileCarriesOurHeaderAndTheOldFileFormat) {
  // Open has already loaded the schema, so a new file gives an empty list here rather than a null
  // pointer.
  const SchemaList* schema = database_.GetSchema();
  ASSERT_NE(schema, nullptr);
  EXPECT_TRUE(schema->Entries().empty());
  EXPECT_FALSE(schema->HasObject("news_cont", "table"));

  query().Execute("create table news_cont(title, url)");
  database_.Close();
  const std::string bytes = ReadFileBytes(path_);
  ASSERT_GE(bytes.size(), 1024u);
  // The length is given because the header ends in a zero byte: 15 visible characters and the zero
  // make 16. Without it the string would stop before the zero.
  EXPECT_EQ(bytes.substr(0, 16), std::string("Ovalith format1\0", 16));
  // The number is stored high byte first: 0x0400 is 1024.
  EXPECT_EQ(bytes.substr(16, 2), std::string("\x04\x00", 2));          // page size 1024
  EXPECT_EQ(bytes.substr(18, 2), std::string("\x01\x01", 2));          // rollback journal
  EXPECT_EQ(bytes.substr(44, 4), std::string("\x00\x00\x00\x01", 4));  // schema format 1
  EXPECT_FALSE(std::filesystem::exists(path_ + "-journal"));
  EXPECT_FALSE(std::filesystem::exists(path_ + "-wal"));
}

TEST_F(DatabaseTest, WriteAheadLogIsNeverUsed) {
  // The request itself must not throw; what counts is that it has no effect on the files.
  query().Execute("pragma journal_mode=wal");
  query().Execute("create table t(a); insert into t values (1)");
  EXPECT_FALSE(std::filesystem::exists(path_ + "-wal"));
  database_.Close();
  // These two bytes would both be 2 in a file switched to write-ahead logging.
  EXPECT_EQ(ReadFileBytes(path_).substr(18, 2), std::string("\x01\x01", 2));
  EXPECT_FALSE(std::filesystem::exists(path_ + "-journal"));
}

TEST_F(DatabaseTest, ReopenedFileKeepsItsSchema) {
  query().Execute("create table news_cont(title)");
  // Opened again without a Close in between, which Open has to allow.
  database_.Open(path_);
  // Names and types compare without regard to case but as a whole, so "news_con" does not match
  // further down.
  EXPECT_TRUE(database_.GetSchema()->HasObject("NEWS_CONT", "TABLE"));
  EXPECT_FALSE(database_.GetSchema()->HasObject("news_cont", "index"));
  EXPECT_FALSE(database_.GetSchema()->HasObject("news_con", "table"));
}

TEST_F(DatabaseTest, StandardFileIsRefused) {
  const std::string standard = dir_.File("standard.db");
  // The temporary connection closes at the end of this statement, so the file is complete and
  // unlocked before the store tries it.
  PlainConnection(standard).Exec("create table channels(url)");
  ExpectFailure([&] { database_.Open(standard); }, 26, "Unknown database error");
  EXPECT_TRUE(database_.IsOpen());  // the failed schema load leaves the connection open
}

TEST_F(DatabaseTest, RowsComeOneByOneAndFieldsAsText) {
  // One call runs several statements; the two values go to the only one that has placeholders.
  query().Execute("create table t(a, b); insert into t values ('one', null); insert into t values (?, ?)",
                  {"two", "2"});
  query().Execute("insert into t values (?, ?)", {std::nullopt, "3"});
  // The null test is needed because comparing null with a value gives null, not true, and the
  // third row would drop out.
  ResultSet* rows = query().Select("select a, b from t where a is null or a <> ?", {"nothing"});
  std::vector<std::string> seen;
  while (rows->Next()) {
    // Columns count from 1, and a null field comes back as a null pointer, which must not be
    // turned into a string.
    const char* a = rows->GetField(1);
    seen.push_back(a == nullptr ? "<null>" : a);
    EXPECT_EQ(rows->GetField(3), nullptr);  // beyond the select list
  }
  EXPECT_THAT(seen, ::testing::ElementsAre("one", "two", "<null>"));
  // Asking again after the end must stay false, although the engine's own step would start the
  // select over.
  EXPECT_FALSE(rows->Next());
}

TEST_F(DatabaseTest, EmptyTableGivesNoRow) {
  query().Execute("create table channels(url)");
  EXPECT_FALSE(query().Select("select url from channels")->Next());
}

TEST_F(DatabaseTest, NullFieldAndInvalidColumn) {
  ResultSet* rows = query().Select("select null, 'x'");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetField(1), nullptr);
  EXPECT_STREQ(rows->GetField(2), "x");
  // A column below 1 is an error, whereas one past the last gives a null pointer, as the row test
  // above shows.
  ExpectFailure([&] { rows->GetField(0); }, 0, "Invalid column number");
  ExpectFailure([&] { rows->GetField(-3); }, 0, "Invalid column number");
}

TEST_F(DatabaseTest, StatementFailuresCarryTheirCode) {
  // Empty text and text with just a comment both compile to no statement, which is reported with
  // the wrapper's own message.
  ExpectFailure([&] { query().Select(""); }, 0, "NULL statement object");
  ExpectFailure([&] { query().Select("  -- nothing here"); }, 0, "NULL statement object");
  ExpectFailure([&] { query().Execute("insert into missing values (?)", {"x"}); }, 1,
                "SQL error or missing database");
  // The number of values must fit the placeholders exactly; too few and too many are both refused,
  // with code 0.
  ExpectFailure([&] { query().Select("select ?", {}); }, 0, "Too few values for the statement");
  ExpectFailure([&] { query().Execute("create table t(a)", {"stray"}); }, 0,
                "Too many values for the statement");
}

TEST_F(DatabaseTest, EngineFailuresCarryTheEnginesOwnText) {
  query().Execute("create table u(a unique); insert into u values (1)");
  struct Case {
    std::function<void()> work;
    int32_t code;
    std::string engineText;
  };
  // The last case overflows because the positive counterpart of the smallest 64-bit number does
  // not fit. It fails inside Select itself, before any call of Next.
  const Case cases[] = {
      {[&] { query().Execute("insert into missing values (1)"); }, 1, "no such table: missing"},
      {[&] { query().Execute("insert into u values (1)"); }, 19, "UNIQUE constraint failed: u.a"},
      {[&] { query().Select("select abs(-9223372036854775808)"); }, 1, "integer overflow"},
  };
  for (const Case& c : cases) {
    const SQLException e = Thrown(c.work);
    EXPECT_EQ(e.Code(), c.code);
    EXPECT_EQ(e.Message(), SQLException::MessageOf(c.code));
    EXPECT_EQ(e.EngineMessage(), c.engineText);
    // The two texts are joined, as in "SQL error or missing database: no such table: missing".
    // When the engine has no text, the message stands alone without the colon, as checked below.
    EXPECT_EQ(std::string(e.what()), e.Message() + ": " + c.engineText);
  }
  const SQLException own = Thrown([&] { query().Select(""); });
  EXPECT_EQ(own.EngineMessage(), "");
  EXPECT_STREQ(own.what(), "NULL statement object");

  // Never opened, yet its executor can be asked for; the failure comes from running a statement on
  // it.
  Database closed;
  EXPECT_EQ(Thrown([&] { closed.Executor().Execute("select 1"); }).EngineMessage(),
            "the database is not open");
  // Caught through the base class, since a general handler sees nothing but what() and must still
  // get the engine's text.
  try {
    query().Execute("insert into missing values (1)");
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("no such table: missing"));
  }
}

TEST_F(DatabaseTest, SecondSelectReleasesTheFirstResultSet) {
  query().Execute("create table t(a); insert into t values (1); insert into t values (2)");
  Database writer;
  writer.Open(path_);
  ResultSet* first = query().Select("select a from t");
  ASSERT_TRUE(first->Next());
  // The unfinished first result set still reads the file, so a writer is shut out.
  ExpectFailure([&] { writer.Executor().Execute("insert into t values (3)"); }, 5,
                "The database file is locked");

  // A failed prepare keeps the first result set current and usable.
  EXPECT_EQ(Thrown([&] { query().Select("select from"); }).Code(), 1);
  ASSERT_TRUE(first->Next());
  EXPECT_STREQ(first->GetField(1), "2");

  // This ends the statement behind first, so that pointer must not be used from here on.
  ResultSet* second = query().Select("select 'other'");
  ASSERT_TRUE(second->Next());
  writer.Executor().Execute("insert into t values (3)");  // the first statement is gone
}

// Statements stay prepared from one use to the next; each use must still see the file as it is.
TEST_F(DatabaseTest, KeptStatementsFollowEachUseAndTheSchema) {
  query().Execute("create table t(a); create table u(a unique)");
  for (const char* value : {"1", "2"}) query().Execute("insert into t values (?)", {value});

  // The text of the select being read runs again on its own while the first reading goes on.
  ResultSet* rows = query().Select("select a from t order by a");
  ASSERT_TRUE(rows->Next());
  EXPECT_STREQ(rows->GetField(1), "1");
  // If this run shared the statement of the open reading, it would move or reset it, and the next
  // row would not be "2".
  query().Execute("select a from t order by a");
  ASSERT_TRUE(rows->Next());
  EXPECT_STREQ(rows->GetField(1), "2");
  EXPECT_FALSE(rows->Next());

  // A failed step leaves the statement ready for its next values.
  query().Execute("insert into u values (?)", {"x"});
  EXPECT_EQ(Thrown([&] { query().Execute("insert into u values (?)", {"x"}); }).Code(), SQLITE_CONSTRAINT);
  query().Execute("insert into u values (?)", {"y"});
  rows = query().Select("select count(*) from u");
  ASSERT_TRUE(rows->Next());
  EXPECT_STREQ(rows->GetField(1), "2");
  // The engine refuses to drop a table while a select is still being read on the same connection,
  // so the reading is ended first.
  query().EndSelect();

  // A table made again with other columns, by this connection and by another program.
  query().Execute("drop table t; create table t(b, a)");
  query().Execute("insert into t values (?, ?)", {"q", "p"});
  rows = query().Select("select a from t order by a");
  ASSERT_TRUE(rows->Next());
  // Column a is now the second one, holding "p". A statement still laid out for the old table
  // would give "q" from the first column.
  EXPECT_STREQ(rows->GetField(1), "p");
  // A reading left open would hold its read lock and shut out the other connection's write below.
  query().EndSelect();
  {
    Database other;
    other.Open(path_);
    other.Executor().Execute("drop table t; create table t(c, d, a); insert into t values (1, 2, 'r')");
  }
  rows = query().Select("select a from t order by a");
  ASSERT_TRUE(rows->Next());
  EXPECT_STREQ(rows->GetField(1), "r");
}

// The schema cache is read again only when the schema changed, by whichever connection.
TEST_F(DatabaseTest, SchemaReloadSeesEveryChange) {
  query().Execute("create table t(a)");
  database_.LoadSchema();
  EXPECT_TRUE(database_.GetSchema()->HasObject("t", "table"));
  // This changes data but not the schema, so the reload that follows must leave exactly one entry
  // and not add t a second time.
  query().Execute("insert into t values (1)");
  database_.LoadSchema();
  ASSERT_EQ(database_.GetSchema()->Entries().size(), 1U);

  {
    Database other;
    other.Open(path_);
    other.Executor().Execute("create index t_a on t(a)");
  }
  database_.LoadSchema();
  EXPECT_TRUE(database_.GetSchema()->HasObject("t_a", "index"));
  // Now the change comes from this connection, after the other one made the index; the reload has
  // to notice both.
  query().Execute("drop index t_a");
  database_.LoadSchema();
  EXPECT_FALSE(database_.GetSchema()->HasObject("t_a", "index"));
}

// Closing with a result set read part-way ends every statement, so the file is free at once.
TEST_F(DatabaseTest, CloseEndsTheKeptStatements) {
  query().Execute("create table t(a); insert into t values (1); insert into t values (2)");
  // One of the two rows stays unread, so the statement is still active and holds a read lock when
  // Close comes.
  ASSERT_TRUE(query().Select("select a from t")->Next());
  database_.Close();
  Database other;
  other.Open(path_);
  // An exclusive transaction starts only if no other connection holds a lock on the file, so
  // success here proves that Close let go.
  other.Executor().Execute("begin exclusive");
  other.Executor().Execute("commit");
}

TEST_F(DatabaseTest, NewQueryAndCloseEndTheExecutor) {
  // Just the address is kept for the comparison; first is not used any more once the second
  // NewQuery has run.
  Query* first = database_.NewQuery();
  EXPECT_EQ(&database_.Executor(), first);
  Query* second = database_.NewQuery();
  EXPECT_EQ(&database_.Executor(), second);
  database_.Close();
  // Closing a closed database must do nothing.
  database_.Close();
  EXPECT_FALSE(database_.IsOpen());
  EXPECT_EQ(database_.GetSchema(), nullptr);
  ExpectFailure([&] { database_.Executor().Select("select 1"); }, 21, "Library used incorrectly");
  ExpectFailure([&] { database_.LoadSchema(); }, 21, "Library used incorrectly");
}

TEST_F(DatabaseTest, BadFilesGiveAClearException) {
  const std::string random = dir_.File("random.ncx");
  // The fixed seed gives the same noise on every run.
  std::mt19937 generator(7);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(generator());
  WriteFileBytes(random, noise);

  const std::string truncated = dir_.File("truncated.ncx");
  {
    Database full;
    full.Open(truncated);
    full.Executor().Execute("create table t(a)");
    // 200 blobs of 300 bytes are about 60,000 bytes, spread over many pages of 1024, so cutting
    // the file in half takes away pages that the table needs.
    for (int i = 0; i < 200; ++i) full.Executor().Execute("insert into t values (randomblob(300))");
  }
  std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 2);

  struct Case {
    std::string path;
    int32_t code;
  };
  // The codes tell apart a path that cannot be opened (14), bytes that are no database (26) and a
  // database that is damaged (11).
  const Case cases[] = {
      {dir_.File("missing/webhtml.ncx"), 14},
      {dir_.path().string(), 14},  // a folder
      {random, 26},
      {truncated, 11},
  };
  for (const Case& c : cases) {
    Database database;
    // Opening and reading are run together because the failure may come from either one.
    const SQLException e = Thrown([&] {
      database.Open(c.path);
      ResultSet* rows = database.Executor().Select("select count(*) from t");
      while (rows->Next()) {
      }
    });
    EXPECT_EQ(e.Code(), c.code) << c.path;
    EXPECT_EQ(e.Message(), SQLException::MessageOf(c.code)) << c.path;
  }
}

TEST_F(DatabaseTest, LockedFileIsReported) {
  query().Execute("create table t(a)");
  query().Execute("begin exclusive");
  Database other;
  // Open has to read the schema, which the exclusive lock prevents. The same object must open
  // normally once the lock is gone.
  ExpectFailure([&] { other.Open(path_); }, 5, "The database file is locked");
  query().Execute("commit");
  other.Open(path_);
  EXPECT_TRUE(other.GetSchema()->HasObject("t", "table"));
}

TEST_F(DatabaseTest, AWriteWaitsForAnotherConnectionsShortWrite) {
  query().Execute("create table t(a)");
  Database other;
  other.Open(path_);
  // Takes the write lock at once rather than at the first insert.
  query().Execute("begin immediate");
  query().Execute("insert into t values (1)");
  // The other program's write meets the lock and must wait its turn, not fail.
  std::thread commit([&] {
    // The delay gives the insert on the main thread time to meet the lock before the commit
    // releases it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    query().Execute("commit");
  });
  other.Executor().Execute("insert into t values (2)");
  // The thread has to be finished before it is destroyed, since destroying a running one ends the
  // program.
  commit.join();
  Query& reader = other.Executor();
  ResultSet* rows = reader.Select("select count(*) from t");
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->FieldText(1), "2");
}

// Makes a file unwritable for the duration of a test: by its mode, and for the superuser, whom
// modes do not bind, by the file system's immutable flag where the file system has one.
class ReadOnlyFile {
 public:
  // The mode is changed first because an immutable file refuses a change of mode. The destructor
  // goes the other way round for the same reason.
  explicit ReadOnlyFile(const std::string& path) : path_(path) {
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read);
    SetImmutable(true);
  }
  ~ReadOnlyFile() {
    SetImmutable(false);
    std::filesystem::permissions(path_,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  // A copy's destructor would lift the protection while the first object still counts on it.
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Tries to open the file for writing, because neither step of the constructor is sure to bind
  // the superuser on every file system.
  bool Holds() const {
    const int fd = ::open(path_.c_str(), O_RDWR);
    if (fd >= 0) ::close(fd);
    return fd < 0;
  }

 private:
  void SetImmutable(bool on) const {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    // Failures are passed over in silence here and below; Holds tells whether the protection took
    // effect.
    if (fd < 0) return;
    int flags = 0;
    // The present flags are read first so that just the one bit changes and the file's other flags
    // are kept.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }

  std::string path_;
};

TEST_F(DatabaseTest, ReadOnlyFileRefusesWrites) {
  query().Execute("create table t(a)");
  database_.Close();
  // Declared inside the test, so the protection is lifted before the fixture's folder goes; an
  // immutable file could not be deleted.
  ReadOnlyFile readOnly(path_);
  if (!readOnly.Holds()) GTEST_SKIP() << "this file system lets the superuser write any file";
  database_.Open(path_);
  EXPECT_TRUE(database_.GetSchema()->HasObject("t", "table"));
  ExpectFailure([&] { query().Execute("insert into t values (1)"); }, 8,
                "Attempt to write a readonly database");
  database_.Close();
}

}  // namespace
}  // namespace Ovalith
