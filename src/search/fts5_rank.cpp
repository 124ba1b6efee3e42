// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/fts5_rank.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "search/fts5_api.h"

namespace quorlane {
namespace {

constexpr double kK1 = 1.2;
constexpr double kB = 0.75;

// What the rank needs of the whole query, worked out at its first row.
struct QueryFigures {
  int phrases = 0;  // the user's, without the marker
  double averageLength = 1;
  std::vector<double> idf;
  std::vector<double> frequency;  // the current row's, one per phrase
};

// Called by xQueryPhrase once for each row that holds the phrase; any result but SQLITE_OK would
// end the count early.
int CountRow(const Fts5ExtensionApi*, Fts5Context*, void* count) {
  ++*static_cast<sqlite3_int64*>(count);
  return SQLITE_OK;
}

int Figure(const Fts5ExtensionApi* api, Fts5Context* fts, QueryFigures& figures) {
  // The marker is the last phrase and is left out, so a query without a phrase of the user's is an
  // error.
  figures.phrases = api->xPhraseCount(fts) - 1;
  if (figures.phrases < 1) return SQLITE_ERROR;
  sqlite3_int64 rows = 0, tokens = 0;
  int rc = api->xRowCount(fts, &rows);
  // Column -1 asks for the tokens of all columns together, matching the row length that Rank sums
  // over the columns.
  if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
  if (rc != SQLITE_OK) return rc;
  figures.averageLength =
      rows > 0 && tokens > 0 ? static_cast<double>(tokens) / static_cast<double>(rows) : 1;
  figures.idf.assign(static_cast<size_t>(figures.phrases), 1.0);
  figures.frequency.assign(static_cast<size_t>(figures.phrases), 0.0);
  // One phrase's weight scales every score alike: counting its rows would only cost a pass.
  if (figures.phrases == 1) return SQLITE_OK;
  for (int i = 0; i < figures.phrases; ++i) {
    sqlite3_int64 hits = 0;
    if (rc = api->xQueryPhrase(fts, i, &hits, CountRow); rc != SQLITE_OK) return rc;
    // With 1000 rows, 10 hits give ln(990.5 / 10.5), about 4.55; 600 hits give a negative
    // logarithm, which is replaced below.
    const double idf = std::log((static_cast<double>(rows - hits) + 0.5) / (static_cast<double>(hits) + 0.5));
    // As bm25 does: a phrase in most rows still counts a little.
    figures.idf[static_cast<size_t>(i)] = idf > 0 ? idf : 1e-6;
  }
  return SQLITE_OK;
}

void Rank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argumentCount,
          sqlite3_value** arguments) {
  // FTS5 keeps this data for the length of one query, so Figure runs at the first row and later
  // rows reuse its results.
  auto* figures = static_cast<QueryFigures*>(api->xGetAuxdata(fts, 0));
  if (figures == nullptr) {
    figures = new (std::nothrow) QueryFigures;
    if (figures == nullptr) return sqlite3_result_error_nomem(context);
    int rc = SQLITE_OK;
    // An exception must not pass through SQLite's C frames, so it becomes a result code here.
    try {
      rc = Figure(api, fts, *figures);
    } catch (const std::bad_alloc&) {
      rc = SQLITE_NOMEM;
    }
    if (rc == SQLITE_OK) {
      // From this call on FTS5 owns the figures and runs the deleter even if the call fails, so
      // they must not be deleted here as well.
      rc = api->xSetAuxdata(fts, figures, [](void* p) { delete static_cast<QueryFigures*>(p); });
    } else {
      delete figures;
    }
    if (rc != SQLITE_OK) return sqlite3_result_error_code(context, rc);
  }
  int instances = 0;
  if (const int rc = api->xInstCount(fts, &instances); rc != SQLITE_OK)
    return sqlite3_result_error_code(context, rc);
  // The vector is shared by all rows of the query; without this, counts from the previous row
  // would leak into this score.
  std::fill(figures->frequency.begin(), figures->frequency.end(), 0.0);
  double length = 0;
  for (int i = 0; i < instances; ++i) {
    int phrase = 0, column = 0, offset = 0;
    if (const int rc = api->xInst(fts, i, &phrase, &column, &offset); rc != SQLITE_OK)
      return sqlite3_result_error_code(context, rc);
    // Phrases are numbered from 0, so the number of user phrases is also the marker's index. A
    // marker at offset 7 means a value of 8 tokens.
    if (phrase == figures->phrases) {
      length += offset + 1;  // the marker shares the value's last position
    } else {
      // A hit adds its column's weight: with weights 1 and 2, one hit in each column gives 3.
      // Columns without a weight argument count 1.
      figures->frequency[static_cast<size_t>(phrase)] +=
          column < argumentCount ? sqlite3_value_double(arguments[column]) : 1.0;
    }
  }
  // A row of average length gives 1.2; one twice as long gives 1.2 * (0.25 + 1.5) = 2.1, which
  // lowers its score.
  const double norm = kK1 * (1 - kB + kB * length / figures->averageLength);
  double score = 0;
  for (size_t i = 0; i < figures->frequency.size(); ++i) {
    const double f = figures->frequency[i];
    // Repeated hits count less and less: at norm 1.2 and idf 1, a frequency of 1 gives 1 and 3
    // gives about 1.57. The norm stays above zero, so an absent phrase adds 0 without dividing by
    // zero.
    score += figures->idf[i] * (f * (kK1 + 1)) / (f + norm);
  }
  sqlite3_result_double(context, -score);
}

}  // namespace

int RegisterSearchRank(sqlite3* connection) {
  fts5_api* api = Fts5Api(connection);
  if (api == nullptr) return SQLITE_ERROR;
  // Rank keeps its state in the query's auxiliary data, so it is registered without user data or a
  // destructor.
  return api->xCreateFunction(api, kSearchRankName, nullptr, Rank, nullptr);
}

}  // namespace quorlane
