// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/fts5_tokenizer.h"

#include <sqlite3.h>

#include <cstring>
#include <new>
#include <string_view>

#include "search/fts5_api.h"
#include "search/tokenizer.h"

namespace quorlane {
namespace {

struct Instance {
  bool lengths = false;  // documents end each value with kLengthMarker
};

int Create(void*, const char** arguments, int argumentCount, Fts5Tokenizer** out) {
  *out = nullptr;
  const bool lengths = argumentCount == 1 && std::strcmp(arguments[0], "lengths") == 0;
  if (argumentCount != 0 && !lengths) return SQLITE_ERROR;
  auto* instance = new (std::nothrow) Instance{lengths};
  if (instance == nullptr) return SQLITE_NOMEM;
  *out = reinterpret_cast<Fts5Tokenizer*>(instance);
  return SQLITE_OK;
}

void Delete(Fts5Tokenizer* tokenizer) { delete reinterpret_cast<Instance*>(tokenizer); }

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

// In a document the marker shares the last token's position, so that the value's size and its
// snippets' windows stay as they are.
int EmitMarker(void* context, TokenCallback emit, int flags, int at) {
  return emit(context, flags, kLengthMarker.data(), static_cast<int>(kLengthMarker.size()), at, at);
}

int TokenizeText(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int length,
                 TokenCallback emit) {
  if (text == nullptr || length <= 0) return SQLITE_OK;
  const std::string_view value(text, static_cast<size_t>(length));
  const bool lengths = reinterpret_cast<Instance*>(tokenizer)->lengths;
  const bool query = (flags & FTS5_TOKENIZE_QUERY) != 0;
  if (lengths && query && value == kLengthMarker) return EmitMarker(context, emit, 0, 0);
  // Auxiliary functions (snippets) must see the positions of the document.
  const TokenizeMode mode = query ? TokenizeMode::kQuery : TokenizeMode::kDocument;
  int rc = SQLITE_OK;
  try {
    rc = Tokenize(value, mode, [&](const Token& token) {
      return emit(context, 0, token.text.data(), static_cast<int>(token.text.size()),
                  static_cast<int>(token.sourceStart), static_cast<int>(token.sourceEnd));
    });
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
  // Only what is stored has it: tokenized for a snippet, the value is as it was.
  if (rc == SQLITE_OK && lengths && (flags & FTS5_TOKENIZE_DOCUMENT) != 0)
    rc = EmitMarker(context, emit, FTS5_TOKEN_COLOCATED, length);
  return rc;
}

}  // namespace

int RegisterSearchTokenizer(sqlite3* connection) {
  fts5_api* api = Fts5Api(connection);
  if (api == nullptr) return SQLITE_ERROR;
  fts5_tokenizer tokenizer{Create, Delete, TokenizeText};
  return api->xCreateTokenizer(api, kSearchTokenizerName, nullptr, &tokenizer, nullptr);
}

}  // namespace quorlane
