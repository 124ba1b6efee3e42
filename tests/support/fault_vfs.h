// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace quorlane::testing {

// The file calls that a test can make fail.
enum class FaultyCall { kWrite, kSync };

// What fails: the nth call (counted from 1 after Arm) of the files whose name begins with
// fileName ("webhtml.ncx" takes in its journal too), answered with code; when sticky, every later
// call as well, as a full disk stays full.
struct Fault {
  FaultyCall call = FaultyCall::kWrite;
  int nth = 0;  // 0 fails nothing and only counts
  int code = 0;
  std::string fileName;
  bool sticky = false;
};

// A file-access layer that takes the place of the one registered under a name (the header layer,
// say) and passes every call on to it, failing the calls a test asks for. Installed once for the
// whole test program and never removed, since connections keep a pointer to it; while disarmed it
// changes nothing.
class FaultVfs {
 public:
  // Installs the layer over the one named wrapped on first use (the engine set up already).
  static FaultVfs& Install(const char* wrapped);

  void Arm(Fault fault);
  void Disarm() { Arm({}); }
  // The calls of the armed kind on the armed files since Arm.
  int Calls() const;
  // Whether the armed fault has answered a call.
  bool Fired() const;

  // What the layer's files ask for each call; the answer is SQLITE_OK or the fault's code.
  int Answer(FaultyCall call, std::string_view fileName);

 private:
  FaultVfs() = default;

  mutable std::mutex mutex_;
  Fault fault_;
  int calls_ = 0;
  bool fired_ = false;
};

}  // namespace quorlane::testing
