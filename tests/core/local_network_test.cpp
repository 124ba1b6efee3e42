// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/local_network.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorlane {
namespace {

// Holds two rules about hosts against tables of examples. IsLocalNetworkHost tells from the
// spelling alone whether a host is local, without looking names up. ItemPageMayReach builds on the
// same distinction: public hosts may be reached, local ones only if they are among the hosts given
// for the item's channel.
TEST(LocalNetworkTest, LoopbackLinkLocalAndPrivateHostsAreTold) {
  struct Case {
    const char* host;
    bool local;
  };
  const Case cases[] = {
      // Names: only localhost and what lies under it.
      {"localhost", true},
      {"LocalHost.", true},
      {"printer.localhost", true},
      {"localhost.example.com", false},
      {"mylocalhost", false},
      {"www.xinhuanet.com", false},
      {"router", false},  // a name is not looked up
      {"", false},
      // IPv4, in every form a browser reads.
      {"127.0.0.1", true},
      {"127.255.255.254", true},
      {"127.1", true},
      {"0x7f.0.0.1", true},
      {"0x7F000001", true},
      {"2130706433", true},
      {"017700000001", true},
      {"127.0.0.1.", true},
      {"0.0.0.0", true},
      {"0", true},
      {"10.0.0.1", true},
      {"10.255.255.255", true},
      {"172.16.0.1", true},
      {"172.31.255.255", true},
      {"172.15.255.255", false},
      {"172.32.0.0", false},
      {"192.168.1.1", true},
      {"192.169.0.1", false},
      {"169.254.169.254", true},
      {"169.255.0.1", false},
      {"11.0.0.1", false},
      {"8.8.8.8", false},
      {"126.255.255.255", false},
      {"128.0.0.1", false},
      {"1.2.3.4.5", false},  // five parts: no address, so a name
      {"256.0.0.1", false},
      {"127.0.0.1x", false},
      {"08.0.0.1", false},  // 8 is no octal digit
      {"1..2", false},
      // IPv6.
      {"::1", true},
      {"[::1]", true},
      {"[0:0:0:0:0:0:0:1]", true},
      {"::", true},
      {"fe80::1", true},
      {"[fe80::1%25eth0]", true},
      {"febf::1", true},
      {"fec0::1", false},
      {"fc00::1", true},
      {"fd12:3456::1", true},
      {"fe00::1", false},
      {"::ffff:127.0.0.1", true},
      {"[::ffff:c0a8:101]", true},
      {"::ffff:8.8.8.8", false},
      {"2001:db8::1", false},
      {"2606:4700::1111", false},
      {"::2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLocalNetworkHost(c.host), c.local) << c.host;
}

TEST(LocalNetworkTest, TheHostOfTheItemsChannelMayBeReachedEvenWhenLocal) {
  const std::vector<std::string> lan = {"192.168.1.5"};
  const std::vector<std::string> loopback = {"127.0.0.1"};
  const std::vector<std::string> none;
  struct Case {
    const char* host;
    // A reference to one of the three lists above, which outlive the table.
    const std::vector<std::string>& channels;
    bool reached;
  };
  // Hosts are compared as addresses, so 127.1 matches 127.0.0.1. The name localhost does not match
  // it, although it is local, and is refused.
  const Case cases[] = {
      {"192.168.1.5", lan, true},       {"192.168.1.6", lan, false},  // another host of the same network
      {"127.0.0.1", lan, false},        {"127.0.0.1", loopback, true},
      {"127.1", loopback, true},  // the same address spelt another way
      {"localhost", loopback, false},   {"127.0.0.1", none, false},
      {"news.example.com", none, true}, {"8.8.8.8", lan, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ItemPageMayReach(c.host, c.channels), c.reached) << c.host;
}

}  // namespace
}  // namespace quorlane
