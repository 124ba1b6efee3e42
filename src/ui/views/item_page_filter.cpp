// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/views/item_page_filter.h"

#include "core/display/local_network.h"
#include "ui/views/res_scheme.h"

namespace quorlane {

namespace {

// A request of the composed page (its pictures, styles, prefetches), or a page that a link of one
// of the program's pages opens: their origin is the scheme alone.
bool FromItemPage(const QWebEngineUrlRequestInfo& info) {
  const QUrl first = info.firstPartyUrl();
  return (first.scheme() == "res" && first.fileName() == kComposedPageName) ||
         info.initiator().scheme() == "res";
}

}  // namespace

void CItemPageFilter::StartPage(std::vector<std::string> channelHosts, bool loadImages) {
  channelHosts_ = std::move(channelHosts);
  loadImages_ = loadImages;
}

void CItemPageFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (!FromItemPage(info)) return;
  const QUrl url = info.requestUrl();
  if (url.scheme() == "res") return;
  if (!url.host().isEmpty() && !ItemPageMayReach(url.host().toStdString(), channelHosts_)) {
    info.block(true);
    return;
  }
  if (!loadImages_ && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage) {
    info.block(true);
    emit ImageHeld();
  }
}

}  // namespace quorlane
