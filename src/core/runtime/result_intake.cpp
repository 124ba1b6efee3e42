// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/result_intake.h"

#include <string>

#include "base/ascii.h"
#include "core/reports/views.h"

namespace quorlane {

// Turns what a channel document was read as into a tree image and puts it on the rows whose
// address passes IsSameChannelAddress, under a view lock the caller already holds.
int StateImageForResult(int result) {
  switch (result) {
    case 0:
      return tree_image::kRdf;
    case 1:
    case 3:  // an Atom feed shows the feed image that RSS 2.0 shows
      return tree_image::kRss;
    case 2:
      return tree_image::kNotFeed;
    // Also takes -1, the kind of a result whose document was never read.
    default:
      return tree_image::kUnknown;
  }
}

int StateImageAfterRefresh(int result, bool failed) {
  return failed ? tree_image::kFailed : StateImageForResult(result);
}

bool IsSameChannelAddress(std::string_view address, std::string_view url) {
  // An entry without an address matches nothing, not even an empty url.
  if (address.empty()) return false;
  std::string adjusted(address);
  // At most one slash is added or removed: "host/Feed" against "host/feed/" becomes "host/Feed/"
  // and matches, while "host/feed//" against "host/feed" keeps one slash and does not.
  if (url.ends_with('/') && !adjusted.ends_with('/')) {
    adjusted.push_back('/');
  } else if (adjusted.ends_with('/') && !url.ends_with('/')) {
    adjusted.pop_back();
  }
  return EqualsNoCase(adjusted, url);
}

void MarkChannelState(const HeldLock<ViewLock>& held, CChannelList& channels, std::string_view url,
                      int result) {
  const int image = StateImageForResult(result);
  for (const ChannelEntry* channel : channels.Alike(held, url)) {
    if (IsSameChannelAddress(channel->address, url)) channels.SetState(held, *channel, image);
  }
}

void ShowChannelResult(const HeldLock<ViewLock>& held, CChannelList& channels, std::string_view url,
                       int image, std::string_view result) {
  for (const ChannelEntry* channel : channels.Alike(held, url)) {
    if (IsSameChannelAddress(channel->address, url)) channels.SetResult(held, *channel, image, result);
  }
}

}  // namespace quorlane
