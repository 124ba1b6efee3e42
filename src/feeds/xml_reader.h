// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

// Flags of the current token.
inline constexpr uint32_t XML_HAS_CHILD = 0x4;
inline constexpr uint32_t XML_END_TAG = 0x100;
inline constexpr uint32_t XML_CDATA = 0x1000;

// The document and a read position. A NUL byte ends the document.
class CXmlSource {
 public:
  // The document is copied unless it is lent: a lent document must stay as it is while the
  // source lives, as the caller's document does for a reader inside one call.
  enum class Keeping { kCopy, kLent };
  explicit CXmlSource(std::string_view document, Keeping keeping = Keeping::kCopy);
  // A copied document would be read through a view of the old copy.
  CXmlSource(const CXmlSource&) = delete;
  CXmlSource& operator=(const CXmlSource&) = delete;

  // The next bytes from the position on, up to max of them, and the position past them. They
  // stay in place while the source lives, so a reader reads them where they are.
  std::string_view Take(size_t max);
  // Byte at offset bytes past the position, NUL past the end of the document.
  char At(size_t offset) const {
    return offset < text_.size() - position_ ? text_[position_ + offset] : '\0';
  }
  void Rewind() { position_ = 0; }

 private:
  std::string copy_;
  std::string_view text_;
  size_t position_ = 0;
};

enum class XmlEncoding { kUtf8, kGb2312 };

// Pull reader over a source: each NextToken yields one start or end tag. Builds no tree;
// keeps the names of the open elements to tell leaves from elements with children.
class CXmlReader {
 public:
  static constexpr size_t kWindowSize = 4096;

  explicit CXmlReader(CXmlSource& source) : source_(source) {}
  CXmlReader(const CXmlReader&) = delete;
  CXmlReader& operator=(const CXmlReader&) = delete;

  // False at the end of the document and on every structural error.
  bool NextToken();

  uint32_t GetFlags() const { return flags_; }
  // The element name: the leading bytes of the token that are '0' or above and below 0x80.
  std::string_view GetName() const;
  // Text after the tag, entity-decoded unless a CDATA section was copied.
  std::string GetText() const;
  // The same text appended to out, for a caller that keeps many texts in one buffer.
  void AppendText(std::string& out) const;
  // Attributes as XML writes them: a name, '=', and a value that ends at the quote that opened it.
  uint32_t GetAttrCount() const;
  std::string GetAttrName(uint32_t i) const;
  std::string GetAttrValue(uint32_t i) const;
  // The token text as built: the bare name of an end tag; name, space, the byte that
  // ended the name, the rest of the tag and the text after it for a start tag.
  std::string_view Token() const { return token_; }

  // Reads the document again from its first byte. The open elements stay as they are.
  void Restart();
  // The encoding that character references in texts and values are written in.
  void SetEncoding(XmlEncoding encoding) { encoding_ = encoding; }

 private:
  // Byte at the cursor, refilling the window at its end; NUL at the end of the document.
  char Peek() {
    if (cursor_ == end_) Refill();
    return window_[cursor_];
  }
  // Byte offset bytes past the cursor, as if the document were contiguous.
  char PeekAt(size_t offset) const {
    return cursor_ + offset < end_ ? window_[cursor_ + offset] : source_.At(cursor_ + offset - end_);
  }
  void Refill();
  // Steps over count bytes that PeekAt has shown to be there.
  void Skip(size_t count);
  bool SkipPast(char stop);
  bool SkipToOpen();
  bool SkipComment();
  bool ReadEndTag();
  bool ReadStartTag();
  // Copies the rest of a start tag up to its closing '>', which a quoted value does not end.
  enum class TagEnd { kClosed, kSelfClosed, kCut, kDocumentEnd };
  TagEnd CopyTag(char& lastAbove20);
  bool CopyCdata();
  struct Attribute {
    size_t nameStart, nameEnd;    // the name's bytes in the token
    size_t valueStart, valueEnd;  // the value's raw bytes in the token
  };
  // The attributes of the current token, found once per token so that reading them all
  // stays linear in the token's length.
  const std::vector<Attribute>& Attributes() const;

  CXmlSource& source_;
  const char* window_ = "";  // the source's bytes being read, at most kWindowSize of them
  size_t cursor_ = 0;
  size_t end_ = 0;
  std::string token_;
  uint32_t flags_ = 0;
  bool selfClosing_ = false;
  size_t tagEnd_ = std::string::npos;  // the '>' that closed the start tag, in the token
  size_t tagLength_ = 0;               // the bytes of the token that belong to the tag
  XmlEncoding encoding_ = XmlEncoding::kUtf8;
  std::vector<std::string> open_;
  mutable std::vector<Attribute> attributes_;
  mutable bool attributesFound_ = false;
  // The name's length, found once per token: every watch of a pass asks for the name.
  mutable size_t nameLength_ = std::string::npos;
};

// Copies bytes up to the terminator (or the end), turning "&gt;", "&lt;", "&amp;" and "&quot;"
// into their characters and a character reference ("&#NNN;", "&#xHHHH;") into its character,
// written in UTF-8 or as its GB2312 code (a decimal reference again when it has none); every
// other ampersand stays as it is.
std::string DecodeXmlEntities(std::string_view bytes, char terminator = '\0',
                              XmlEncoding encoding = XmlEncoding::kUtf8);
// The same decoding of all of bytes, appended to out.
void AppendDecodedXmlEntities(std::string& out, std::string_view bytes, XmlEncoding encoding);
// Appends text with '&', '<', '>' and the double quote written as those entities.
void AppendXmlEscaped(std::string& out, std::string_view text);

// A text or value of a document as GB2312 bytes: UTF-8 converted; GB2312 text as it is, but
// without GB18030's four-byte sequences, which code page 936 does not hold. A character that
// code page 936 lacks (an emoji, say) is kept as a decimal reference ("&#128512;"); a four-byte
// sequence of the basic plane is dropped.
std::string DocumentText(std::string_view text, XmlEncoding encoding);
// The same text appended to out.
void AppendDocumentText(std::string& out, std::string_view text, XmlEncoding encoding);

// Watches the tokens of a pass for an XML declaration that names the encoding.
class CEncodingWatch {
 public:
  void Observe(const CXmlReader& reader);
  XmlEncoding Encoding() const { return encoding_; }

 private:
  XmlEncoding encoding_ = XmlEncoding::kUtf8;
};

// Walks the whole document with reader and returns the declared encoding; UTF-8 unless a
// declaration names code page 936 ("gb2312", "gbk", "cp936", "gb18030", ...: IsCodePage936).
XmlEncoding DetectXmlEncoding(CXmlReader& reader);

// A start tag whose token text begins with name and a byte of 0x20 or below: the element is
// named exactly name (case-sensitive).
bool IsStartTagNamed(const CXmlReader& reader, std::string_view name);

}  // namespace quorlane
