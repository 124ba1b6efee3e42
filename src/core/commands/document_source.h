// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "base/credentials.h"
#include "base/fetch_outcome.h"
#include "base/transfer_limits.h"

namespace quorlane {

// A document named by the user: a local file, else an address fetched at once.
struct DocumentSource {
  bool read = false;
  bool fetched = false;  // it came from the web; fetch says how the answer went
  FetchOutcome fetch;
  std::string error;  // why nothing was read (the place as given, in the native encoding)
};

// Reads place into document. A folder, an unreadable file and a missing file that is no
// address are refused; an address that answers outside 2xx is refused with its status.
DocumentSource ReadDocumentFrom(const std::string& place, std::string& document, CredentialsPrompt& prompt,
                                const TransferLimits& limits = DirectFetchLimits());

}  // namespace quorlane
