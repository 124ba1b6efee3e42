// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/secret_service.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <memory>
#include <string>

namespace quorlane::cli {

namespace {

// Stores, looks up and removes account passwords through libsecret's synchronous calls. Each
// operation names its entry by the same schema and the same server and user attributes, so a
// password kept by Keep is the one Find and Forget address. Errors and passwords that libsecret
// allocates are held in owning handles, which release them on every return path. The schema is a
// static object because libsecret receives a pointer to it.
const SecretSchema* AccountSchema() {
  static const SecretSchema schema = {"org.quorlane.Account",
                                      SECRET_SCHEMA_NONE,
                                      {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHandle = std::unique_ptr<GError, ErrorFree>;

// secret_password_free wipes the text before it frees it.
struct PasswordFree {
  void operator()(gchar* password) const { secret_password_free(password); }
};
using PasswordHandle = std::unique_ptr<gchar, PasswordFree>;

}  // namespace

SecretStore::Outcome CSecretService::Find(std::string_view server, std::string_view user,
                                          std::string& found) {
  // The C interface needs zero-terminated text, which a string_view does not promise, hence the
  // copies.
  const std::string serverText(server);
  const std::string userText(user);
  GError* failed = nullptr;
  const PasswordHandle password(secret_password_lookup_sync(
      AccountSchema(), nullptr, &failed, "server", serverText.c_str(), "user", userText.c_str(), nullptr));
  // The handle can only take the error after the call has filled it in. A null pointer means no
  // error, and unique_ptr then skips the deleter.
  const ErrorHandle error(failed);
  // A null password alone is ambiguous, as it comes back both for a missing entry and for a failed
  // call. The error is therefore tested first, and found is left untouched unless the result is
  // kDone.
  if (error) return Outcome::kUnavailable;
  if (!password) return Outcome::kNotFound;
  found = password.get();
  return Outcome::kDone;
}

SecretStore::Outcome CSecretService::Keep(std::string_view server, std::string_view user,
                                          std::string_view password) {
  const std::string serverText(server);
  const std::string userText(user);
  const std::string label = "Quorlane: " + userText + " on " + serverText;
  std::string secret(password);
  GError* failed = nullptr;
  // Storing under attributes that already exist in the collection replaces that entry, so a
  // changed password needs no Forget first. The label is only what a keyring program displays;
  // lookups go by the attributes. The closing nullptr ends the attribute list.
  const gboolean kept = secret_password_store_sync(AccountSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                   secret.c_str(), nullptr, &failed, "server",
                                                   serverText.c_str(), "user", userText.c_str(), nullptr);
  // The copy goes as the caller's Credentials go: wiped.
  std::fill(secret.begin(), secret.end(), '\0');
  const ErrorHandle error(failed);
  return kept && !error ? Outcome::kDone : Outcome::kUnavailable;
}

SecretStore::Outcome CSecretService::Forget(std::string_view server, std::string_view user) {
  const std::string serverText(server);
  const std::string userText(user);
  GError* failed = nullptr;
  const gboolean removed = secret_password_clear_sync(AccountSchema(), nullptr, &failed, "server",
                                                      serverText.c_str(), "user", userText.c_str(), nullptr);
  const ErrorHandle error(failed);
  if (error) return Outcome::kUnavailable;
  // Without an error, false means that no entry matched, which is reported apart from a service
  // that failed.
  return removed ? Outcome::kDone : Outcome::kNotFound;
}

}  // namespace quorlane::cli
