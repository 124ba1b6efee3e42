// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_answer.h"

namespace quorlane {

// Turns what a server sent into a SyncStatus and plain values: CTtrssClient::CallOnce asks
// StatusOf first, hands the body to ReadJson only after a 2xx answer, and its readers pick members
// out with StringOf.
SyncStatus StatusOf(const SyncAnswer& answer) {
  if (!answer.reached) return SyncStatus::Fail(SyncError::kServerDown, answer.failure);
  const long status = answer.response.status;
  if (status >= 200 && status < 300) return {};
  const std::string detail = "HTTP " + std::to_string(status);
  if (status == 502 || status == 503 || status == 504)
    return SyncStatus::Fail(SyncError::kServerDown, detail);
  return SyncStatus::Fail(SyncError::kProtocol, detail);
}

SyncStatus ReadJson(std::string_view body, const std::function<void(const nlohmann::json&)>& read) {
  try {
    read(nlohmann::json::parse(body));
    return {};
  } catch (const nlohmann::json::exception& error) {
    // Only nlohmann's exceptions end here, others pass through; whatever read had stored before
    // one was thrown stays with the caller.
    return SyncStatus::Fail(SyncError::kProtocol, error.what());
  }
}

std::string StringOf(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return {};
  const auto it = object.find(name);
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return {};
}

}  // namespace quorlane
