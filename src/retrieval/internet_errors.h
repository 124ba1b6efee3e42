// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <curl/curl.h>

#include <cstdint>

namespace quorlane {

// Internet error codes (12000 and above) that stand for libcurl's results.
inline constexpr uint32_t kErrorInternalError = 12004;
// The numbers are those WinINet gives to errors of the same meaning, so a code can be looked up in
// its table; renumbering would break that.
inline constexpr uint32_t kErrorTimeout = 12002;
inline constexpr uint32_t kErrorInvalidUrl = 12005;
inline constexpr uint32_t kErrorUnrecognizedScheme = 12006;
inline constexpr uint32_t kErrorNameNotResolved = 12007;
inline constexpr uint32_t kErrorOperationCancelled = 12017;
inline constexpr uint32_t kErrorCannotConnect = 12029;
inline constexpr uint32_t kErrorConnectionAborted = 12030;
inline constexpr uint32_t kErrorConnectionReset = 12031;
inline constexpr uint32_t kErrorInvalidCa = 12045;
inline constexpr uint32_t kErrorInvalidServerResponse = 12152;
inline constexpr uint32_t kErrorRedirectFailed = 12156;
inline constexpr uint32_t kErrorSecurityChannel = 12157;
// Takes the result of a transfer, not an HTTP status: by default libcurl reports CURLE_OK for a
// 404 answer as well.
uint32_t InternetErrorCode(CURLcode result);

}  // namespace quorlane
