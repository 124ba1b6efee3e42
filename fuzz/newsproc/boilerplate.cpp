// SPDX-License-Identifier: GPL-3.0-or-later
// The filter on arbitrary bytes: it only shortens, leaves no line breaks, and its table,
// cell and leading-link passes agree byte for byte with the restarting walks.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../tests/newsproc/boilerplate_reference.h"
#include "newsproc/boilerplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string fast = input;
  std::string reference = input;
  quorlane::RemoveBoilerplateTables(fast);
  quorlane::testing::ReferenceRemoveTables(reference);
  if (fast != reference) std::abort();
  quorlane::RemoveMarkupCells(fast);
  quorlane::testing::ReferenceRemoveCells(reference);
  if (fast != reference) std::abort();
  quorlane::RemoveLeadingLinkList(fast);
  quorlane::testing::ReferenceRemoveLeadingLinks(reference);
  if (fast != reference) std::abort();

  std::string filtered = input;
  quorlane::FilterBoilerplate(filtered);
  if (filtered.size() > input.size()) std::abort();
  if (input.size() >= 256 && filtered.find_first_of("\r\n") != std::string::npos) std::abort();
  if (input.size() < 256 && filtered != input) std::abort();
  return 0;
}
