// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "base/locks.h"
#include "core/reports/channel_list.h"

namespace quorlane {

// The text a body-less download hands to the dispatcher in place of its document.
inline constexpr std::string_view kTransferErrorText = "Error in file tranfer.";

// The state image of a channel row after its document was read as an RDF feed (0), an RSS
// 2.0 feed (1) or anything else (2).
int StateImageForResult(int result);
// The state image of a channel after a refresh: the failed image when it failed, else the image of
// what its document was read as.
int StateImageAfterRefresh(int result, bool failed);

// Whether a tree address names the channel fetched from url: the address's final slash is
// first made to match url's, then ASCII letter case is ignored.
bool IsSameChannelAddress(std::string_view address, std::string_view url);

// Sets the state image of every channel whose address names url, on each of its rows.
void MarkChannelState(const HeldLock<ViewLock>& held, CChannelList& channels, std::string_view url,
                      int result);
// The same for the state image after a refresh, with the text of its result.
void ShowChannelResult(const HeldLock<ViewLock>& held, CChannelList& channels, std::string_view url,
                       int image, std::string_view result);

}  // namespace quorlane
