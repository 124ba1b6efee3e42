// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorlane {

// A user name and password the user typed; wiped when it goes, never copied.
// Overwrites a secret's bytes before it is let go, so that no copy lingers in freed memory.
void WipeSecret(std::string& text);

struct Credentials {
  Credentials() = default;
  ~Credentials();
  Credentials(const Credentials&) = delete;
  Credentials& operator=(const Credentials&) = delete;

  std::string name;
  std::string password;
};

// Asks the user for a name and password for a server that refused the request; the front ends
// implement it. False is a cancel.
class CredentialsPrompt {
 public:
  virtual ~CredentialsPrompt() = default;
  virtual bool AskCredentials(std::string_view server, Credentials& credentials) = 0;
};

// A prompt that always cancels, for callers that cannot ask.
class CCancelCredentials final : public CredentialsPrompt {
 public:
  bool AskCredentials(std::string_view, Credentials&) override { return false; }
};

}  // namespace quorlane
