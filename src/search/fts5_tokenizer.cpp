// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/fts5_tokenizer.h"

#include <sqlite3.h>

#include <new>

#include "search/tokenizer.h"

namespace quorlane {
namespace {

// The tokenizer keeps no state; FTS5 still wants an instance of its own per table.
struct Instance {};

int Create(void*, const char**, int argumentCount, Fts5Tokenizer** out) {
  *out = nullptr;
  if (argumentCount != 0) return SQLITE_ERROR;
  auto* instance = new (std::nothrow) Instance;
  if (instance == nullptr) return SQLITE_NOMEM;
  *out = reinterpret_cast<Fts5Tokenizer*>(instance);
  return SQLITE_OK;
}

void Delete(Fts5Tokenizer* tokenizer) { delete reinterpret_cast<Instance*>(tokenizer); }

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

int TokenizeText(Fts5Tokenizer*, void* context, int flags, const char* text, int length, TokenCallback emit) {
  if (text == nullptr || length <= 0) return SQLITE_OK;
  // Auxiliary functions (snippets) must see the positions of the document.
  const TokenizeMode mode =
      (flags & FTS5_TOKENIZE_QUERY) != 0 ? TokenizeMode::kQuery : TokenizeMode::kDocument;
  try {
    return Tokenize({text, static_cast<size_t>(length)}, mode, [&](const Token& token) {
      return emit(context, 0, token.text.data(), static_cast<int>(token.text.size()),
                  static_cast<int>(token.sourceStart), static_cast<int>(token.sourceEnd));
    });
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

// FTS5 hands out its API only through a pointer bound to this query.
fts5_api* Fts5Api(sqlite3* connection) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection, "select fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
  }
  sqlite3_finalize(statement);
  return api;
}

}  // namespace

int RegisterSearchTokenizer(sqlite3* connection) {
  fts5_api* api = Fts5Api(connection);
  if (api == nullptr) return SQLITE_ERROR;
  fts5_tokenizer tokenizer{Create, Delete, TokenizeText};
  return api->xCreateTokenizer(api, kSearchTokenizerName, nullptr, &tokenizer, nullptr);
}

}  // namespace quorlane
