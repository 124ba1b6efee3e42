// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "sync/sync_http.h"
#include "sync/sync_status.h"

// Reading a feed server's answers, for every client.
namespace quorlane {

// kNone for a 2xx answer; kServerDown when none came or the server says it is unavailable
// (502, 503, 504); kProtocol with the status for any other.
SyncStatus StatusOf(const SyncAnswer& answer);

// Parses body and hands it to read; a body that is no JSON, or that read finds without a member
// it needs (nlohmann's exceptions), is a protocol error with the parser's text.
SyncStatus ReadJson(std::string_view body, const std::function<void(const nlohmann::json&)>& read);

// The member as a string (a number written as one); empty when it is missing or null.
std::string StringOf(const nlohmann::json& object, const char* name);

}  // namespace quorlane
