// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorlane {

// Whether a host, as an address writes it, stands for this computer or a private network:
// "localhost" and the names under it; IPv4 0/8, loopback 127/8, private 10/8, 172.16/12 and
// 192.168/16, link-local 169.254/16, in any form a browser reads ("127.1", "0x7f000001");
// IPv6 "::", loopback "::1", link-local fe80::/10, unique-local fc00::/7, and IPv4 addresses
// mapped into IPv6. Brackets, a final dot and letter case do not matter.
//
// A name is judged as it is written: one that resolves to a private address (the user's own
// router name, or a name whose server answers with one) is let through, because only the web
// engine's own look-up when it connects could tell, and a look-up of ours could get another
// answer than the engine's.
bool IsLocalNetworkHost(std::string_view host);

// Whether the page of a news item may send a request to host: every host but those above, and
// those too when one of the item's channel hosts is the same host.
bool ItemPageMayReach(std::string_view host, std::span<const std::string> channelHosts);

}  // namespace quorlane
