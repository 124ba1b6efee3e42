// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

#include "base/ascii.h"
#include "store/engine.h"
#include "store/gb_like.h"
#include "store/header_vfs.h"

namespace Ovalith {
namespace {

constexpr const char* kUnknownError = "Unknown database error";

constexpr const char* kMessages[] = {
    kUnknownError,
    "SQL error or missing database",
    "An internal logic error in the database",
    "Access permission denied",
    "Callback routine requested an abort",
    "The database file is locked",
    "A table in the database is locked",
    "A memory allocation failed in the database",
    "Attempt to write a readonly database",
    "Operation terminated by a database interrupt",
    "Some kind of disk I/O error occurred",
    "The database disk image is malformed",
    "Table or record not found",
    "Insertion failed because database is full",
    "Unable to open the database file",
    "Database lock protocol error",
    "Database table is empty",
    "The database schema changed",
    "Too much data for one row of a table",
    "Abort due to contraint violation",
    "Data type mismatch",
    "Library used incorrectly",
    "Uses OS features not supported on host",
    "Authorization denied",
};

// A failed engine call, with the engine's own account of it: the connection's last error, or the
// code's generic text where there is no connection.
SQLException EngineFailure(sqlite3* connection, int rc) {
  return SQLException(rc, connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(rc));
}

// Statements of a closed Database fail like any other misuse of the engine.
void RequireConnection(sqlite3* connection) {
  if (connection == nullptr) throw SQLException(SQLITE_MISUSE, "the database is not open");
}

// Prepares the first statement of sql; rest receives where the next one starts. The statement
// is null when the text holds none.
StatementHandle Prepare(sqlite3* connection, std::string_view sql, const char** rest) {
  if (sql.size() > static_cast<size_t>(INT_MAX)) throw EngineFailure(nullptr, SQLITE_TOOBIG);
  const char* text = sql.empty() ? "" : sql.data();
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(connection, text, static_cast<int>(sql.size()), &raw, rest);
  StatementHandle statement(raw);
  if (rc != SQLITE_OK) throw EngineFailure(connection, rc);
  return statement;
}

// Binds the statement's parameters from the front of values; returns how many it took.
size_t Bind(sqlite3_stmt* statement, std::span<const Value> values, sqlite3_destructor_type lifetime) {
  const auto count = static_cast<size_t>(sqlite3_bind_parameter_count(statement));
  if (count > values.size()) throw SQLException("Too few values for the statement");
  for (size_t i = 0; i < count; ++i) {
    const int index = static_cast<int>(i) + 1;
    const Value& value = values[i];
    const int rc = value ? sqlite3_bind_text64(statement, index, value->empty() ? "" : value->data(),
                                               value->size(), lifetime, SQLITE_UTF8)
                         : sqlite3_bind_null(statement, index);
    if (rc != SQLITE_OK) throw EngineFailure(sqlite3_db_handle(statement), rc);
  }
  return count;
}

void RequireAllUsed(size_t used, std::span<const Value> values) {
  if (used != values.size()) throw SQLException("Too many values for the statement");
}

std::string_view ColumnView(sqlite3_stmt* statement, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
  if (text == nullptr) return {};
  return {text, static_cast<size_t>(sqlite3_column_bytes(statement, index))};
}

}  // namespace

SQLException::SQLException(int32_t code, std::string engineMessage)
    : message_(MessageOf(code)),
      engineMessage_(std::move(engineMessage)),
      what_(engineMessage_.empty() ? message_ : message_ + ": " + engineMessage_),
      code_(code) {}

SQLException::SQLException(std::string message) : message_(std::move(message)), what_(message_) {}

const char* SQLException::MessageOf(int32_t code) {
  constexpr auto kCount = static_cast<int32_t>(std::size(kMessages));
  return code > 0 && code < kCount ? kMessages[code] : kUnknownError;
}

void ConnectionCloser::operator()(sqlite3* connection) const { sqlite3_close(connection); }
void StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

ResultSet::ResultSet(StatementHandle statement) : owned_(std::move(statement)), statement_(owned_.get()) {
  if (!statement_) throw SQLException("NULL statement object");
  StepFirst();
}

ResultSet::ResultSet(sqlite3_stmt* kept, bool& inUse) : statement_(kept), inUse_(&inUse) {
  inUse = true;
  try {
    StepFirst();
  } catch (const SQLException&) {
    sqlite3_reset(kept);
    inUse = false;
    throw;
  }
}

ResultSet::~ResultSet() {
  if (inUse_ == nullptr) return;  // the owned statement is finalized with it
  // Reset ends the statement's read of the file, as finalizing would; its result is the
  // latest step's, which the steps have reported.
  sqlite3_reset(statement_);
  *inUse_ = false;
}

void ResultSet::StepFirst() {
  lastStep_ = sqlite3_step(statement_);
  if (lastStep_ != SQLITE_OK && lastStep_ != SQLITE_ROW && lastStep_ != SQLITE_DONE) {
    throw EngineFailure(sqlite3_db_handle(statement_), lastStep_);
  }
}

bool ResultSet::Next() {
  if (lastStep_ != SQLITE_ROW) return false;
  if (firstRowPending_) {
    firstRowPending_ = false;
    return true;
  }
  lastStep_ = sqlite3_step(statement_);
  if (lastStep_ == SQLITE_ROW || lastStep_ == SQLITE_OK) return true;
  if (lastStep_ == SQLITE_DONE) return false;
  throw EngineFailure(sqlite3_db_handle(statement_), lastStep_);
}

const char* ResultSet::GetField(int column) const {
  if (column < 1) throw SQLException("Invalid column number");
  return reinterpret_cast<const char*>(sqlite3_column_text(statement_, column - 1));
}

std::string ResultSet::FieldText(int column) const {
  if (column < 1) throw SQLException("Invalid column number");
  return std::string(ColumnView(statement_, column - 1));
}

std::string_view ResultSet::FieldView(int column) const {
  if (column < 1) throw SQLException("Invalid column number");
  return ColumnView(statement_, column - 1);
}

Query::~Query() {
  current_.reset();  // it may hold one of the kept statements
}

Query::KeptStatement& Query::Prepared(std::string_view sql) {
  if (const auto found = kept_.find(sql); found != kept_.end()) return found->second;
  // A bound on what texts built elsewhere (tests, tools) can pile up; the program's own
  // statements are a few dozen.
  if (kept_.size() >= kMaxKeptStatements) {
    std::erase_if(kept_, [](const auto& entry) { return !entry.second.inUse; });
  }
  const char* rest = nullptr;
  StatementHandle statement = Prepare(connection_, sql, &rest);
  const auto consumed = static_cast<size_t>(rest - (sql.empty() ? rest : sql.data()));
  return kept_.emplace(std::string(sql), KeptStatement{std::move(statement), consumed}).first->second;
}

void Query::Execute(std::string_view sql, std::span<const Value> values) {
  RequireConnection(connection_);
  size_t used = 0;
  while (!sql.empty()) {
    KeptStatement& kept = Prepared(sql);
    // The same text may be the current select, still being read; it then runs on a copy.
    StatementHandle copy;
    if (kept.inUse) copy = Prepare(connection_, sql, nullptr);
    sqlite3_stmt* statement = copy ? copy.get() : kept.statement.get();
    sql.remove_prefix(kept.consumed);
    if (statement == nullptr) {
      if (kept.consumed == 0) break;
      continue;  // only blanks or a comment were left
    }
    used += RunToEnd(statement, values.subspan(used), copy ? nullptr : &kept.inUse);
  }
  RequireAllUsed(used, values);
}

size_t Query::RunToEnd(sqlite3_stmt* statement, std::span<const Value> values, bool* inUse) {
  if (inUse != nullptr) *inUse = true;
  // Ready for its next use whatever happens, and holding none of the values, which the engine
  // did not copy.
  const auto release = [&] {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (inUse != nullptr) *inUse = false;
  };
  try {
    const size_t used = Bind(statement, values, SQLITE_STATIC);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) throw EngineFailure(connection_, rc);
    release();
    return used;
  } catch (const SQLException&) {
    release();
    throw;
  }
}

ResultSet* Query::Select(std::string_view sql, std::span<const Value> values) {
  RequireConnection(connection_);
  KeptStatement& kept = Prepared(sql);
  if (!kept.statement) {
    current_.reset();
    current_ = std::make_unique<ResultSet>(StatementHandle());
    return current_.get();
  }
  // Only the current result set can be reading a kept statement here; a new select ends it.
  if (kept.inUse) current_.reset();
  try {
    RequireAllUsed(Bind(kept.statement.get(), values, SQLITE_TRANSIENT), values);
  } catch (const SQLException&) {
    sqlite3_clear_bindings(kept.statement.get());
    throw;
  }
  current_.reset();
  current_ = std::make_unique<ResultSet>(kept.statement.get(), kept.inUse);
  return current_.get();
}

bool SchemaList::HasObject(std::string_view name, std::string_view type) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const SchemaEntry& entry) {
    return quorlane::EqualsNoCase(entry.name, name) && quorlane::EqualsNoCase(entry.type, type);
  });
}

void Database::Open(const std::string& path) {
  Close();
  if (const int rc = quorlane::EnsureEngine(); rc != SQLITE_OK) throw EngineFailure(nullptr, rc);
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 quorlane::kHeaderVfsName);
  connection_.reset(raw);
  if (rc != SQLITE_OK) {
    SQLException failure = EngineFailure(raw, rc);
    Close();
    throw failure;
  }
  sqlite3_busy_timeout(raw, kBusyTimeoutMilliseconds);
  if (const int likeRc = quorlane::RegisterGbLike(raw); likeRc != SQLITE_OK) {
    SQLException failure = EngineFailure(raw, likeRc);
    Close();
    throw failure;
  }
  // New files get schema format 1 and pages of 1024 bytes; both only act before the first write.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_LEGACY_FILE_FORMAT, 1, static_cast<int*>(nullptr));
  schema_.reset();
  LoadSchema();
  if (const int pageRc = sqlite3_exec(raw, "pragma page_size=1024", nullptr, nullptr, nullptr);
      pageRc != SQLITE_OK) {
    throw EngineFailure(raw, pageRc);
  }
}

void Database::Close() noexcept {
  query_.reset();
  schemaVersion_.reset();
  connection_.reset();
  schema_.reset();
}

bool Database::InTransaction() const { return connection_ && sqlite3_get_autocommit(connection_.get()) == 0; }

int64_t Database::Changes() const { return connection_ ? sqlite3_changes64(connection_.get()) : 0; }

Query* Database::NewQuery() {
  query_.reset();
  query_ = std::make_unique<Query>(connection_.get());
  return query_.get();
}

Query& Database::Executor() { return query_ ? *query_ : *NewQuery(); }

int Database::SchemaVersion() {
  if (!schemaVersion_) schemaVersion_ = Prepare(connection_.get(), "pragma schema_version", nullptr);
  sqlite3_stmt* statement = schemaVersion_.get();
  const int rc = sqlite3_step(statement);
  const int version = rc == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
  sqlite3_reset(statement);
  if (rc != SQLITE_ROW) throw EngineFailure(connection_.get(), rc);
  return version;
}

void Database::LoadSchema() {
  RequireConnection(connection_.get());
  // Every change of the schema, ours or another program's, changes its version; read before the
  // table, a change between the two is seen by the next reload.
  const int version = SchemaVersion();
  if (schema_ && version == loadedVersion_) return;
  StatementHandle statement = Prepare(connection_.get(), "select type,name,sql from sqlite_master", nullptr);
  std::vector<SchemaEntry> entries;
  int rc = sqlite3_step(statement.get());
  while (rc == SQLITE_ROW) {
    entries.push_back({std::string(ColumnView(statement.get(), 1)),
                       std::string(ColumnView(statement.get(), 0)),
                       std::string(ColumnView(statement.get(), 2))});
    rc = sqlite3_step(statement.get());
  }
  if (rc != SQLITE_OK && rc != SQLITE_DONE) throw EngineFailure(connection_.get(), rc);
  statement.reset();
  schema_ = std::make_unique<SchemaList>(std::move(entries));
  loadedVersion_ = version;
}

}  // namespace Ovalith
