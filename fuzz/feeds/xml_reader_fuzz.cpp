// SPDX-License-Identifier: GPL-3.0-or-later
// Every accessor on every token of two passes, the second after Restart.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "feeds/xml_reader.h"

namespace {

// Reads tokens until NextToken returns false, aborting when an accessor yields more bytes than the
// raw token holds.
void Walk(quorlane::CXmlReader& reader) {
  while (reader.NextToken()) {
    const uint32_t flags = reader.GetFlags();
    // Masks off the three known flags, so any other bit left set aborts.
    if ((flags & ~(quorlane::XML_HAS_CHILD | quorlane::XML_END_TAG | quorlane::XML_CDATA)) != 0) std::abort();
    if (reader.GetName().size() > reader.Token().size()) std::abort();
    if (reader.GetText().size() > reader.Token().size()) std::abort();
    const uint32_t count = reader.GetAttrCount();
    for (uint32_t i = 0; i < count; ++i) {
      // Name and value are summed because together they must fit in the one token.
      if (reader.GetAttrName(i).size() + reader.GetAttrValue(i).size() > reader.Token().size()) std::abort();
    }
    // One past the last attribute must be harmless too.
    (void)reader.GetAttrName(count);
    (void)reader.GetAttrValue(count);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  quorlane::CXmlSource source(document);
  quorlane::CXmlReader reader(source);
  Walk(reader);
  reader.Restart();
  Walk(reader);
  // A second reader on the same source is restarted before reading any token, a state the walks
  // above never reach.
  quorlane::CXmlReader detector(source);
  detector.Restart();
  (void)quorlane::DetectXmlEncoding(detector);
  return 0;
}
