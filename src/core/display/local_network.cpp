// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/display/local_network.h"

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <optional>

#include "base/ascii.h"

namespace quorlane {

namespace {

constexpr size_t kNone = std::string_view::npos;
using Ipv6Bytes = std::array<unsigned char, 16>;

// The host in lower case without brackets, an IPv6 zone or a final dot.
std::string Bare(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // Only a host with a colon can carry a zone: "fe80::1%eth0" becomes "fe80::1". Without a "%" the
  // whole host is kept.
  if (host.find(':') != kNone) host = host.substr(0, host.find('%'));
  if (host.ends_with('.')) host.remove_suffix(1);
  return AsciiLowercase(host);
}

// One part of an IPv4 address as a browser reads it: "0x" hex, a leading 0 octal, else decimal.
std::optional<uint64_t> Ipv4Part(std::string_view part) {
  // Refuses an empty host and doubled dots such as "1..2".
  if (part.empty()) return std::nullopt;
  uint64_t base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    // A bare "0x" leaves no digits and reads as 0.
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  uint64_t value = 0;
  for (const char c : part) {
    const char lower = AsciiLower(c);
    // Starts at base, which is no valid digit, so any character not recognised below fails the
    // same test as a digit too large for the base, such as the 8 in "08".
    uint64_t digit = base;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint64_t>(c - '0');
    } else if (lower >= 'a' && lower <= 'f') {
      digit = static_cast<uint64_t>(lower - 'a') + 10;
    }
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // Tested after each digit, so value stays within 32 bits before the next multiplication and
    // cannot overflow however long the part is.
    if (value > 0xFFFFFFFF) return std::nullopt;
  }
  return value;
}

// An IPv4 address of one to four parts, the last filling the bytes the others leave.
std::optional<uint32_t> Ipv4(std::string_view host) {
  std::array<uint64_t, 4> parts{};
  size_t count = 0;
  for (size_t start = 0;;) {
    const size_t dot = host.find('.', start);
    const auto part = Ipv4Part(host.substr(start, dot == kNone ? kNone : dot - start));
    if (!part || count == parts.size()) return std::nullopt;
    parts[count++] = *part;
    if (dot == kNone) break;
    start = dot + 1;
  }
  uint64_t address = parts[count - 1];
  // With count parts the last one fills 5 - count bytes. For "127.1" it must be below 2^24; 127 is
  // then shifted by 24 bits and added to 1, giving 0x7F000001, which is 127.0.0.1.
  if (address >= (uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  for (size_t i = 0; i + 1 < count; ++i) {
    if (parts[i] > 255) return std::nullopt;
    address += parts[i] << (8 * (3 - i));
  }
  return static_cast<uint32_t>(address);
}

// A host name is no IPv6 text, so inet_pton does not return 1 and the result is empty.
std::optional<Ipv6Bytes> Ipv6(const std::string& host) {
  Ipv6Bytes bytes{};
  if (inet_pton(AF_INET6, host.c_str(), bytes.data()) != 1) return std::nullopt;
  return bytes;
}

bool IsLocalIpv4(uint32_t address) {
  const uint32_t top = address >> 24;
  return top == 0 || top == 127 || top == 10 || (address & 0xFFF00000) == 0xAC100000 ||
         (address & 0xFFFF0000) == 0xC0A80000 || (address & 0xFFFF0000) == 0xA9FE0000;
}

bool IsLocalIpv6(const Ipv6Bytes& b) {
  bool zeroes = true;  // the first ten bytes
  for (size_t i = 0; i < 10; ++i) zeroes = zeroes && b[i] == 0;
  if (zeroes && b[10] == 0xFF && b[11] == 0xFF) {
    return IsLocalIpv4(static_cast<uint32_t>(b[12]) << 24 | static_cast<uint32_t>(b[13]) << 16 |
                       static_cast<uint32_t>(b[14]) << 8 | b[15]);
  }
  bool unspecifiedOrLoopback = zeroes;
  for (size_t i = 10; i < 15; ++i) unspecifiedOrLoopback = unspecifiedOrLoopback && b[i] == 0;
  // With the first fifteen bytes zero, a last byte of 0 or 1 means "::" or "::1". The mask 0xC0
  // leaves ten bits to compare for fe80::/10, and 0xFE lets both fc and fd through for fc00::/7.
  return (unspecifiedOrLoopback && b[15] <= 1) || (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) ||
         (b[0] & 0xFE) == 0xFC;
}

// The host written one way for each address, so that two spellings of it compare equal.
std::string Canonical(std::string_view host) {
  std::string bare = Bare(host);
  if (const auto v4 = Ipv4(bare)) {
    return std::to_string(*v4 >> 24) + "." + std::to_string((*v4 >> 16) & 0xFF) + "." +
           std::to_string((*v4 >> 8) & 0xFF) + "." + std::to_string(*v4 & 0xFF);
  }
  if (const auto v6 = Ipv6(bare)) {
    char text[INET6_ADDRSTRLEN];
    if (inet_ntop(AF_INET6, v6->data(), text, sizeof text) != nullptr) return text;
  }
  return bare;
}

}  // namespace

bool IsLocalNetworkHost(std::string_view host) {
  const std::string bare = Bare(host);
  // The dot in ".localhost" keeps out names that merely end in the same letters, such as
  // "mylocalhost".
  if (bare == "localhost" || bare.ends_with(".localhost")) return true;
  if (const auto v4 = Ipv4(bare)) return IsLocalIpv4(*v4);
  if (const auto v6 = Ipv6(bare)) return IsLocalIpv6(*v6);
  return false;
}

bool ItemPageMayReach(std::string_view host, std::span<const std::string> channelHosts) {
  if (!IsLocalNetworkHost(host)) return true;
  const std::string own = Canonical(host);
  for (const std::string& channel : channelHosts) {
    if (Canonical(channel) == own) return true;
  }
  return false;
}

}  // namespace quorlane
