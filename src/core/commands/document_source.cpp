// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/commands/document_source.h"

#include <filesystem>

#include "base/whole_file.h"
#include "retrieval/direct_fetch.h"

namespace quorlane {

// A place that exists on disk is read as a file even when it also looks like an address; the web
// is tried only for what the disk does not hold.
DocumentSource ReadDocumentFrom(const std::string& place, std::string& document, CredentialsPrompt& prompt,
                                const TransferLimits& limits) {
  DocumentSource source;
  document.clear();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(place, error);
  if (std::filesystem::exists(status)) {
    if (std::filesystem::is_directory(status)) {
      source.error = place + " is a folder";
      return source;
    }
    source.read = ReadWholeFile(place, document);
    if (!source.read) source.error = "cannot read " + place;
    return source;
  }
  // Without "://" the place cannot be an address, so a mistyped file name ends here and starts no
  // transfer.
  if (place.find("://") == std::string::npos) {
    source.error = "cannot read " + place;
    return source;
  }
  // Set before the transfer, so a failed fetch too tells the caller that its outcome is in fetch.
  source.fetched = true;
  FetchUrlText(place, document, prompt, source.fetch, limits);
  source.read = source.fetch.Ok();
  if (!source.read) source.error = place + ": " + DescribeFetchOutcome(source.fetch);
  return source;
}

}  // namespace quorlane
