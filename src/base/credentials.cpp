// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/credentials.h"

#include <string.h>

namespace quorlane {

namespace {

void Wipe(std::string& text) {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace

Credentials::~Credentials() {
  Wipe(name);
  Wipe(password);
}

}  // namespace quorlane
