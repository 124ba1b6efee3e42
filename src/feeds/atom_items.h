// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "feeds/feed_items.h"
#include "feeds/xml_reader.h"

namespace quorlane {

// Reads the entries of an Atom 1.0 feed and hands every complete entry to sink, as the RSS
// and RDF readers do: its title, its alternate link resolved against xml:base and the
// document's address, published else updated as the date, summary else content as the
// description. True exactly when the document is an Atom feed.
bool ReadAtomItems(std::string_view source, std::string_view address, std::string_view document,
                   FeedItemSink& sink, const FeedClock& now = CurrentTimeValue,
                   DiagnosticsSink& diagnostics = DefaultDiagnostics());

// The title of an Atom feed (the root's own title child) in title; false, with title empty,
// when the document is no Atom feed.
bool ReadAtomTitle(std::string_view document, std::string& title);

// Whether a start tag is the root of an Atom feed: "feed" in the Atom namespace.
bool IsAtomRoot(const CXmlReader& reader);

}  // namespace quorlane
