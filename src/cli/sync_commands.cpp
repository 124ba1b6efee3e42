// SPDX-License-Identifier: GPL-3.0-or-later
// The feed server's account and its sync.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "base/ascii.h"
#include "cli/cli_run.h"

namespace quorlane::cli {

namespace {

// Sets up, shows and removes the feed server account, and syncs with it. Account picks the action
// from the first positional argument; the account itself goes through app_, its password through
// secrets_ under the address and user. Sync gets a password from AccountPassword, hands it to
// app_.SyncAccount and turns a failure into an exit code here. A password typed for a sync is kept
// after that sync has succeeded, while AddAccount keeps one without trying it in a sync first.
int ExitCodeOf(SyncFailure failure) {
  switch (failure) {
    case SyncFailure::kNone:
      return kExitOk;
    case SyncFailure::kWrongCredentials:
    case SyncFailure::kTokenExpired:
      return kExitWrongCredentials;
    case SyncFailure::kServerDown:
      return kExitServerDown;
    case SyncFailure::kProtocol:
      return kExitProtocol;
    case SyncFailure::kNoAccount:
    case SyncFailure::kStoreFailed:
    case SyncFailure::kBusy:
      return kExitFailed;
  }
  return kExitFailed;
}

// The first line of standard input, without its line end.
bool ReadStandardInputLine(std::string& line) {
  // An empty first line counts as given; only the end of input with nothing read fails. A last
  // line without a line end is accepted too.
  if (!std::getline(std::cin, line) && line.empty()) return false;
  // getline drops the '\n' alone, so "secret\r\n" would otherwise leave "secret\r" as the
  // password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string AccountName(const AccountSettings& account) { return account.user + " on " + account.address; }

}  // namespace

int CCliRun::Account() {
  const std::string& action = Positional(0);
  if (action == "add") return AddAccount();
  if (action == "remove") return RemoveAccount();
  if (action == "show") return ShowAccount();
  return Fail("account takes add, remove or show", kExitUsage);
}

// fromService tells Sync that the secret service already holds the password, so it need not be
// kept again.
bool CCliRun::AccountPassword(const AccountSettings& account, Credentials& password, bool& fromService) {
  fromService = false;
  // The flag decides alone: when standard input gives no line, neither the secret service nor the
  // terminal is tried.
  if (args_.Flag("password-stdin")) return ReadStandardInputLine(password.password);
  if (secrets_.Find(account.address, account.user, password.password) == SecretStore::Outcome::kDone) {
    fromService = true;
    return true;
  }
  // AskPassword opens /dev/tty itself and could ask even with standard input redirected. This test
  // makes such a run fail instead of waiting for someone to type.
  return isatty(STDIN_FILENO) != 0 &&
         AskPassword("Password of " + AccountName(account) + ": ", password.password);
}

int CCliRun::AddAccount() {
  const AccountSettings account{args_.Option("kind").value_or(""),
                                std::string(TrimmedWhiteSpace(args_.Option("url").value_or(""))),
                                std::string(TrimmedWhiteSpace(args_.Option("user").value_or("")))};
  if (!IsAccountKind(account.kind))
    return Fail("account add needs --kind greader or --kind ttrss", kExitUsage);
  if (account.address.empty() || account.user.empty())
    return Fail("account add needs --url and --user", kExitUsage);
  // The account is set up before the password is asked for, so a missing password still leaves a
  // usable account and ends with kExitOk.
  if (!app_.AddAccount(account)) return Fail("the account cannot be set up", kExitUsage);
  Credentials password;
  const bool given = args_.Flag("password-stdin")
                         ? ReadStandardInputLine(password.password)
                         : isatty(STDIN_FILENO) != 0 &&
                               AskPassword("Password of " + AccountName(account) + ": ", password.password);
  if (!given) {
    Print(stderr, "the password is asked for at sync\n");
    return kExitOk;
  }
  if (secrets_.Keep(account.address, account.user, password.password) == SecretStore::Outcome::kDone) {
    Print(stderr, "the password is kept in the secret service\n");
  } else {
    Print(stderr,
          "no secret service answers: the password is asked for at each sync (or given with "
          "--password-stdin)\n");
  }
  return kExitOk;
}

int CCliRun::RemoveAccount() {
  // Read before the removal, since its address and user are what Forget needs to find the
  // password.
  const std::optional<AccountSettings> account = app_.AccountOf();
  if (!account) return Fail("no feed server account is set up");
  // Nothing to forget where no service keeps it.
  (void)secrets_.Forget(account->address, account->user);
  const StoreResult removed = app_.RemoveAccount();
  if (!removed.Ok()) {
    StoreFailed(removed);
    return kExitFailed;
  }
  return kExitOk;
}

int CCliRun::ShowAccount() {
  const std::optional<AccountSettings> account = app_.AccountOf();
  if (!account) return Fail("no feed server account is set up");
  std::string kept;
  Credentials found;
  // The lookup only tells whether a password is kept; what it finds is not printed.
  switch (secrets_.Find(account->address, account->user, found.password)) {
    case SecretStore::Outcome::kDone:
      kept = "kept in the secret service";
      break;
    case SecretStore::Outcome::kNotFound:
      kept = "not kept";
      break;
    case SecretStore::Outcome::kUnavailable:
      kept = "asked at each sync: no secret service answers";
      break;
  }
  Print(stdout, Gb("kind\t" + account->kind + "\nurl\t" + account->address + "\nuser\t" + account->user +
                   "\npassword\t" + kept + "\n"));
  return kExitOk;
}

int CCliRun::Sync() {
  const std::optional<AccountSettings> account = app_.AccountOf();
  if (!account) return Fail("no feed server account is set up: see 'account add'");
  Credentials password;
  bool fromService = false;
  if (!AccountPassword(*account, password, fromService)) {
    return Fail(Gb("no password for " + AccountName(*account) +
                   ": no secret service keeps it and standard input is no terminal; give it with "
                   "--password-stdin"),
                kExitWrongCredentials);
  }
  // A failure returns before the Keep below, so a mistyped password does not reach the secret
  // service.
  const SyncOutcome outcome = app_.SyncAccount(password.password);
  if (!outcome.Ok()) {
    Complain(outcome.message);
    return ExitCodeOf(outcome.failure);
  }
  // Asked for this run: kept for the next where a service keeps passwords.
  if (!fromService && !args_.Flag("password-stdin"))
    (void)secrets_.Keep(account->address, account->user, password.password);
  std::string summary = std::to_string(outcome.feeds) + " feeds, " + std::to_string(outcome.newItems) +
                        " new items, " + std::to_string(outcome.statesChanged) + " states changed, " +
                        std::to_string(outcome.sentChanges) + " changes sent";
  // The fifth count appears only when it is not zero; the other four are printed even as 0.
  if (outcome.droppedChanges > 0)
    summary += ", " + std::to_string(outcome.droppedChanges) + " older than the server's own dropped";
  Print(stdout, summary + "\n");
  return kExitOk;
}

}  // namespace quorlane::cli
