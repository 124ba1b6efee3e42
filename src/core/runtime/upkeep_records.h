// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/store_result.h"

// What the front ends ask of the read marks and the retention of stored news, and what they hear.
namespace quorlane {

// The items a read mark names.
struct MarkTarget {
  enum class Kind {
    kItems,      // the stored items at these addresses
    kChannels,   // every stored item of these channel addresses, whatever its age
    kDirectory,  // every item of every channel in the directory and its subdirectories
    kAll,        // every stored item
  };
  Kind kind = Kind::kAll;
  std::vector<std::string> addresses;  // kItems, kChannels: GB2312 as stored
  int directory = 0;                   // kDirectory: its number (0 is the top level: every channel)

  static MarkTarget Items(std::vector<std::string> urls) { return {Kind::kItems, std::move(urls), 0}; }
  static MarkTarget Channels(std::vector<std::string> urls) { return {Kind::kChannels, std::move(urls), 0}; }
  static MarkTarget Directory(int number) { return {Kind::kDirectory, {}, number}; }
  static MarkTarget All() { return {Kind::kAll, {}, 0}; }
};

// A large mark goes in steps, each in a transaction of its own under one hold of the database
// lock, so that a refresh, a display and other programs reach the store between two steps; after
// every step the store, the list and the counts agree.
struct MarkSteps {
  int rowsPerStep = 0;  // 0: sized by time (CNewsUpkeep), else so many items a step
  // After each step, with the items changed so far and all that were found to change; false
  // stops the mark there.
  std::function<bool(int done, int total)> progress;
};

struct [[nodiscard]] MarkResult {
  StoreResult store;
  int changed = 0;                     // items whose read state changed; those already so are not counted
  std::vector<std::string> notStored;  // kItems: the addresses no stored item has
};

struct [[nodiscard]] CleanupResult {
  StoreResult store;
  bool refused = false;   // a refresh runs: nothing was removed
  int removed = 0;        // items deleted
  bool vacuumed = false;  // the news file was rebuilt smaller
};

}  // namespace quorlane
