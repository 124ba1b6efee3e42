// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/curl_handles.h"

namespace quorlane {

// Ties libcurl's global set-up and clean-up to the life of one object.
CurlLibrary::CurlLibrary() { curl_global_init(CURL_GLOBAL_DEFAULT); }
CurlLibrary::~CurlLibrary() { curl_global_cleanup(); }

}  // namespace quorlane
