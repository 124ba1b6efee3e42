// SPDX-License-Identifier: GPL-3.0-or-later
// The tokenizer as an extension that the sqlite3 shell loads (".load"), so that the shell can
// query an index file the way the benchmark's floor does. The shell and this module share the
// system's engine library, so the tokenizer's calls go to the shell's engine directly.
#include <sqlite3.h>

#include "search/fts5_tokenizer.h"

extern "C" int sqlite3_extension_init(sqlite3* connection, char**, const sqlite3_api_routines*) {
  return quorlane::RegisterSearchTokenizer(connection);
}
