// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quorlane {

// Removes what modern pages use for furniture, which the table and cell passes do not see. Where
// the page marks its article (an element with itemprop="articleBody", else an article element),
// or else the element that gathers most of its paragraphs, only that is kept of the body, with
// the headline the item store marked. Within what is kept, navigation, asides, forms, page
// headers and footers outside the article and blocks whose text is mostly link text go; tables
// and lists whose text is not links stay. In place, only ever shortening the text.
void RemovePageFurniture(std::string& html);

}  // namespace quorlane
