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

std::string ColumnText(sqlite3_stmt* statement, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
  if (text == nullptr) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, index)));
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

ResultSet::ResultSet(StatementHandle statement) : statement_(std::move(statement)) {
  if (!statement_) throw SQLException("NULL statement object");
  lastStep_ = sqlite3_step(statement_.get());
  if (lastStep_ != SQLITE_OK && lastStep_ != SQLITE_ROW && lastStep_ != SQLITE_DONE) {
    throw EngineFailure(sqlite3_db_handle(statement_.get()), lastStep_);
  }
}

bool ResultSet::Next() {
  if (lastStep_ != SQLITE_ROW) return false;
  if (firstRowPending_) {
    firstRowPending_ = false;
    return true;
  }
  lastStep_ = sqlite3_step(statement_.get());
  if (lastStep_ == SQLITE_ROW || lastStep_ == SQLITE_OK) return true;
  if (lastStep_ == SQLITE_DONE) return false;
  throw EngineFailure(sqlite3_db_handle(statement_.get()), lastStep_);
}

const char* ResultSet::GetField(int column) const {
  if (column < 1) throw SQLException("Invalid column number");
  return reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column - 1));
}

std::string ResultSet::FieldText(int column) const {
  if (column < 1) throw SQLException("Invalid column number");
  return ColumnText(statement_.get(), column - 1);
}

void Query::Execute(std::string_view sql, std::span<const Value> values) {
  RequireConnection(connection_);
  size_t used = 0;
  while (!sql.empty()) {
    const char* rest = nullptr;
    StatementHandle statement = Prepare(connection_, sql, &rest);
    const size_t consumed = static_cast<size_t>(rest - sql.data());
    sql.remove_prefix(consumed);
    if (!statement) {
      if (consumed == 0) break;
      continue;  // only blanks or a comment were left
    }
    // The values outlive the statement here, so the engine need not copy them.
    used += Bind(statement.get(), values.subspan(used), SQLITE_STATIC);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE) throw EngineFailure(connection_, rc);
  }
  RequireAllUsed(used, values);
}

ResultSet* Query::Select(std::string_view sql, std::span<const Value> values) {
  RequireConnection(connection_);
  StatementHandle statement = Prepare(connection_, sql, nullptr);
  if (statement) RequireAllUsed(Bind(statement.get(), values, SQLITE_TRANSIENT), values);
  current_.reset();
  current_ = std::make_unique<ResultSet>(std::move(statement));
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
  connection_.reset();
  schema_.reset();
}

bool Database::InTransaction() const { return connection_ && sqlite3_get_autocommit(connection_.get()) == 0; }

Query* Database::NewQuery() {
  query_.reset();
  query_ = std::make_unique<Query>(connection_.get());
  return query_.get();
}

Query& Database::Executor() { return query_ ? *query_ : *NewQuery(); }

void Database::LoadSchema() {
  RequireConnection(connection_.get());
  StatementHandle statement = Prepare(connection_.get(), "select type,name,sql from sqlite_master", nullptr);
  std::vector<SchemaEntry> entries;
  int rc = sqlite3_step(statement.get());
  while (rc == SQLITE_ROW) {
    entries.push_back(
        {ColumnText(statement.get(), 1), ColumnText(statement.get(), 0), ColumnText(statement.get(), 2)});
    rc = sqlite3_step(statement.get());
  }
  if (rc != SQLITE_OK && rc != SQLITE_DONE) throw EngineFailure(connection_.get(), rc);
  statement.reset();
  schema_ = std::make_unique<SchemaList>(std::move(entries));
}

}  // namespace Ovalith
