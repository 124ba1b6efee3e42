// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/internet_errors.h"

namespace quorlane {

uint32_t InternetErrorCode(CURLcode result) {
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
      return kErrorTimeout;
    case CURLE_URL_MALFORMAT:
      return kErrorInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kErrorUnrecognizedScheme;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kErrorNameNotResolved;
    case CURLE_ABORTED_BY_CALLBACK:
      return kErrorOperationCancelled;
    case CURLE_COULDNT_CONNECT:
      return kErrorCannotConnect;
    case CURLE_PARTIAL_FILE:
    // A body piece refused for the cap also ends up here, because CollectBody then reports a short
    // write.
    case CURLE_WRITE_ERROR:
      return kErrorConnectionAborted;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return kErrorConnectionReset;
    case CURLE_PEER_FAILED_VERIFICATION:
      return kErrorInvalidCa;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
      return kErrorInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
      return kErrorRedirectFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return kErrorSecurityChannel;
    default:
      // CURLE_OK lands here too, so only the result of a failed transfer should be passed in.
      return kErrorInternalError;
  }
}

}  // namespace quorlane
