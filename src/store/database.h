// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Ovalith {

// Every failure of the engine or of this layer. Built from a code, the message comes from
// the code table and the engine's own text says what went wrong; built from a text, the code is 0.
class SQLException : public std::exception {
 public:
  explicit SQLException(int32_t code, std::string engineMessage = {});
  explicit SQLException(std::string message);

  const std::string& Message() const { return message_; }
  int32_t Code() const { return code_; }
  // The engine's description of the failure (sqlite3_errmsg); empty for the layer's own failures.
  const std::string& EngineMessage() const { return engineMessage_; }
  // The message and the engine's text together, for logs.
  const char* what() const noexcept override { return what_.c_str(); }

  static const char* MessageOf(int32_t code);

 private:
  std::string message_;
  std::string engineMessage_;
  std::string what_;
  int32_t code_ = 0;
};

// One value bound to a statement parameter, in order; std::nullopt binds SQL NULL.
using Value = std::optional<std::string_view>;

struct ConnectionCloser {
  void operator()(sqlite3* connection) const;
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const;
};
using ConnectionHandle = std::unique_ptr<sqlite3, ConnectionCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A cursor over the rows of one query. Owned by the Query whose Select made it.
class ResultSet {
 public:
  // Steps to the first row at once. Throws for a null statement and for a failed step.
  explicit ResultSet(StatementHandle statement);
  // Over a statement that its Query keeps prepared: reset, not finalized, at the end, and
  // marked busy (inUse) while this result set lives.
  ResultSet(sqlite3_stmt* kept, bool& inUse);
  ~ResultSet();
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;

  // True while a row is available; the first call yields the row already reached.
  bool Next();
  // The column's text in the current row, counted from 1; null for SQL NULL and for a column
  // beyond the select list. Valid until the next Next or the end of the result set.
  const char* GetField(int column) const;
  // The column's bytes copied, NULL as empty text.
  std::string FieldText(int column) const;
  // The same bytes where the engine holds them, valid as long as GetField's.
  std::string_view FieldView(int column) const;

 private:
  void StepFirst();

  StatementHandle owned_;
  sqlite3_stmt* statement_;
  bool* inUse_ = nullptr;  // the kept statement's mark, null for an owned statement
  int32_t lastStep_ = 0;
  bool firstRowPending_ = true;
};

// Runs statements over a connection borrowed from its Database. Every statement stays prepared
// for the life of the Query and is reset and bound again when its text comes back.
class Query {
 public:
  explicit Query(sqlite3* connection) : connection_(connection) {}
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Runs one or more statements that return no rows; each statement takes the next values
  // for its parameters, and all values must be used.
  void Execute(std::string_view sql, std::span<const Value> values = {});
  void Execute(std::string_view sql, std::initializer_list<Value> values) {
    Execute(sql, std::span<const Value>(values.begin(), values.size()));
  }
  // Prepares one query with the values bound and steps to its first row. The result set
  // stays valid until the next Select on this Query or NewQuery or Close on its Database.
  ResultSet* Select(std::string_view sql, std::span<const Value> values = {});
  ResultSet* Select(std::string_view sql, std::initializer_list<Value> values) {
    return Select(sql, std::span<const Value>(values.begin(), values.size()));
  }
  // Finalizes the current result set, which ends the file's read lock that a result set read
  // only part-way keeps. Its pointer is invalid afterwards.
  void EndSelect() { current_.reset(); }

 private:
  struct KeptStatement {
    StatementHandle statement;  // null when the text holds no statement
    size_t consumed = 0;        // bytes of the text the statement took
    bool inUse = false;         // stepped by a live result set or by Execute
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  static constexpr size_t kMaxKeptStatements = 128;

  // The statement prepared from the front of sql, kept for the next time.
  KeptStatement& Prepared(std::string_view sql);
  // Binds the front of values, steps to the end and resets; returns how many values it took.
  // inUse, when given, marks the kept statement busy meanwhile.
  size_t RunToEnd(sqlite3_stmt* statement, std::span<const Value> values, bool* inUse);

  sqlite3* connection_;
  std::unique_ptr<ResultSet> current_;
  std::unordered_map<std::string, KeptStatement, TextHash, std::equal_to<>> kept_;
};

// One row of the engine's master table.
struct SchemaEntry {
  std::string name;
  std::string type;
  std::string sql;
};

class SchemaList {
 public:
  explicit SchemaList(std::vector<SchemaEntry> entries) : entries_(std::move(entries)) {}
  // True when an entry has that name and type, both compared without regard to ASCII case.
  bool HasObject(std::string_view name, std::string_view type) const;
  const std::vector<SchemaEntry>& Entries() const { return entries_; }

 private:
  std::vector<SchemaEntry> entries_;
};

// A connection to one database file. The layer takes no lock: callers hold the database lock
// around every use of a Database, its Query and the Query's result set.
class Database {
 public:
  // How long a statement waits for another program's lock on the same file before it fails
  // as busy, so that the short writes of two programs take turns.
  static constexpr int kBusyTimeoutMilliseconds = 5000;

  Database() = default;
  ~Database() { Close(); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens or creates the file at path and loads the schema. A failed schema load leaves the
  // connection open; any other failure leaves the Database closed.
  void Open(const std::string& path);
  // Safe on a closed Database.
  void Close() noexcept;
  bool IsOpen() const { return connection_ != nullptr; }
  // True while an explicit transaction is open; a failure can end one without a rollback
  // statement (a full disk, an I/O error).
  bool InTransaction() const;
  // Rows the last insert, update or delete of this connection changed; 0 when closed.
  int64_t Changes() const;

  // Replaces the executor with a new one over the current connection; the Database owns it.
  Query* NewQuery();
  // The current executor, made by NewQuery on first use.
  Query& Executor();

  // Reads the master table again unless the schema's version is the one last read.
  void LoadSchema();
  // Null before the first LoadSchema.
  const SchemaList* GetSchema() const { return schema_.get(); }

 private:
  // The schema's version number, which every change of the schema advances.
  int SchemaVersion();

  ConnectionHandle connection_;
  std::unique_ptr<Query> query_;
  StatementHandle schemaVersion_;
  std::unique_ptr<SchemaList> schema_;
  int loadedVersion_ = 0;
};

}  // namespace Ovalith
