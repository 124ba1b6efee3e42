// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/credentials.h"

#include <string.h>

namespace quorlane {

// Zeroes a secret while its size is still known, then empties it; ~Credentials does this for both
// fields.
void WipeSecret(std::string& text) {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

Credentials::~Credentials() {
  WipeSecret(name);
  WipeSecret(password);
}

}  // namespace quorlane
