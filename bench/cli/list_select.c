// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of `quorlane-cli list`: the same select of the same file, stepped by the system
// SQLite library and printed one tab-separated row a line.
// usage: list_select FILE CUTOFF   (FILE has the standard header; CUTOFF is a pubtime text)
#include <sqlite3.h>
#include <stdio.h>

static const char* text(sqlite3_stmt* row, int column) {
  const unsigned char* value = sqlite3_column_text(row, column);
  return value ? (const char*)value : "";
}

int main(int argc, char** argv) {
  sqlite3* db = NULL;
  sqlite3_stmt* row = NULL;
  if (argc != 3) {
    fputs("usage: list_select FILE CUTOFF\n", stderr);
    return 2;
  }
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "select title, source, url, pubtime, readflag from news_cont where pubtime > ? "
                         "order by pubtime desc",
                         -1, &row, NULL) != SQLITE_OK) {
    fprintf(stderr, "list_select: %s\n", sqlite3_errmsg(db));
    return 1;
  }
  sqlite3_bind_text(row, 1, argv[2], -1, SQLITE_STATIC);
  while (sqlite3_step(row) == SQLITE_ROW)
    printf("%s\t%s\t%s\t%s\t%s\n", text(row, 4), text(row, 0), text(row, 1), text(row, 3), text(row, 2));
  sqlite3_finalize(row);
  sqlite3_close(db);
  return 0;
}
