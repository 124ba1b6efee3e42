// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/http_server.h"

namespace quorlane::testing {

// The answers of the standard routes.
inline constexpr std::string_view kFeedBody = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel/></rss>";
inline constexpr std::string_view kNotFoundBody = "<html>not here</html>";
inline constexpr std::string_view kPrivateBody = "private feed";
inline constexpr std::string_view kUserName = "reader";
inline constexpr std::string_view kPassword = "s3cret";
inline constexpr std::string_view kBasicLogin = "Basic cmVhZGVyOnMzY3JldA==";  // kUserName:kPassword
inline constexpr size_t kDroppedLength = 100000;  // announced by /drop, which sends 1000 bytes of it
inline constexpr size_t kHugeLength = (size_t{33} << 20);
inline constexpr size_t kNulBodyLength = 5000;
inline constexpr size_t kNulAt = 10;
inline constexpr size_t kTrickleLength = 24;                // sent by /trickle.htm two bytes at a time
inline constexpr size_t kStreamLength = size_t{128} << 10;  // sent by /stream.htm over about 6 s
inline constexpr size_t kLongHeaderLength = size_t{10} << 20;

// Registers the routes that the fetch tests use (each path holds a dot, so that the workers'
// path rule leaves it alone):
//   /feed.xml             200 with kFeedBody
//   /empty.xml            200 with no body
//   /redirect.htm         302 to /feed.xml
//   /redirect-twice.htm   302 to /redirect.htm (302 to 302)
//   /redirect-lower.htm   302 to /feed.xml, written with "location: "
//   /redirect-loop.htm    302 to itself
//   /content-location.htm 302 to /feed.xml, with a Content-Location line (naming /missing.htm) first
//   /private.xml          401 unless Basic kUserName:kPassword, then 200 with kPrivateBody
//   /private-redirect.htm 302 to /private.xml
//   /long-header.htm      200 "long" with a header line of kLongHeaderLength bytes
//   /missing.htm          404 with kNotFoundBody
//   /drop.htm             200 announcing kDroppedLength bytes, dropped after 1000
//   /huge.htm             200 with kHugeLength bytes, chunked
//   /nul.htm              200 with kNulBodyLength bytes 'a', a NUL at kNulAt
//   /trickle.htm          200 with kTrickleLength bytes 't', two bytes every 500 ms
//   /stream.htm           200 with kStreamLength bytes 's', 2 KiB every 100 ms
//   /n                    200 "dynamic": a dot-less path, asked for with a query
//   /spaced name.htm      200 "spaced"
//   /china/news/          200 "directory"
//   /                     200 "root"
void AddStandardRoutes(LocalHttpServer& server);

// Registers path on server: 302 to url, which may name another server.
void AddRedirectTo(LocalHttpServer& server, const std::string& path, std::string url);

// The address of path on server with kUserName and kPassword in its user part.
std::string LoginUrl(const LocalHttpServer& server, std::string_view path);

}  // namespace quorlane::testing
