// SPDX-License-Identifier: GPL-3.0-or-later
// The lean yardstick of `quorlane-cli inspect FILE`: one read of the file, one expat parse, and
// each item's title, link, description and date collected into buffers that are reused, then
// one line per item (title, link, date, description length).
// usage: feed_extract_lean FILE
#include <expat.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct Field {
  char* text;
  size_t size, capacity;
};

enum { kTitle, kLink, kDescription, kDate, kFields };

struct Extraction {
  struct Field fields[kFields];
  struct Field* field;  // the item field whose text is being read
  int depth;            // elements open inside the item; -1 outside every item
};

static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  struct Extraction* x = data;
  (void)attributes;
  if (x->depth < 0) {
    if (strcmp(name, "item") == 0) {
      x->depth = 0;
      for (int i = 0; i < kFields; ++i) x->fields[i].size = 0;
    }
    return;
  }
  if (++x->depth != 1) return;
  int i = strcmp(name, "title") == 0                                     ? kTitle
          : strcmp(name, "link") == 0                                    ? kLink
          : strcmp(name, "description") == 0                             ? kDescription
          : strcmp(name, "pubDate") == 0 || strcmp(name, "dc:date") == 0 ? kDate
                                                                         : -1;
  x->field = i < 0 ? NULL : &x->fields[i];
}

static void XMLCALL OnEnd(void* data, const XML_Char* name) {
  struct Extraction* x = data;
  (void)name;
  if (x->depth < 0) return;
  x->field = NULL;
  if (x->depth-- > 0) return;
  struct Field* f = x->fields;
  printf("%.*s\t%.*s\t%.*s\t%zu\n", (int)f[kTitle].size, f[kTitle].text, (int)f[kLink].size, f[kLink].text,
         (int)f[kDate].size, f[kDate].text, f[kDescription].size);
}

static void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  struct Field* f = ((struct Extraction*)data)->field;
  if (f == NULL) return;
  if (f->size + (size_t)length > f->capacity) {
    f->capacity = 2 * (f->size + (size_t)length);
    f->text = realloc(f->text, f->capacity);
    if (f->text == NULL) abort();
  }
  memcpy(f->text + f->size, text, (size_t)length);
  f->size += (size_t)length;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: feed_extract_lean FILE\n", stderr);
    return 2;
  }
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL || fseek(file, 0, SEEK_END) != 0) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  long size = ftell(file);
  XML_Parser parser = XML_ParserCreate(NULL);
  void* buffer = XML_GetBuffer(parser, (int)size);
  rewind(file);
  if (size < 0 || buffer == NULL || fread(buffer, 1, (size_t)size, file) != (size_t)size) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  fclose(file);
  struct Extraction x = {.depth = -1};
  XML_SetUserData(parser, &x);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  if (XML_ParseBuffer(parser, (int)size, 1) != XML_STATUS_OK) {
    fputs("not well-formed\n", stderr);
    return 1;
  }
  XML_ParserFree(parser);
  return 0;
}
