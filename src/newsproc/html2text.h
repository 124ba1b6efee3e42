// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory_resource>
#include <string>
#include <string_view>

#include "base/diagnostics.h"

namespace quorlane {

// The tool's options, named after its command-line switches; the program uses the defaults.
struct Html2TextOptions {
  int window = 160;         // -window: bytes around a character in which visible text is counted
  double textRatio = 2.75;  // -textratio: density times this below the peak's ends a block
  double peakRatio = 1.05;  // -peakratio: density times this above the greatest is a peak
  int lineSize = 16;        // -linesize: fewer characters give nothing; blocks this short are skipped
  int fileSize = 256;       // -filesize: fewer emitted bytes make the result empty
  bool bodyFlag = false;    // -bodyflag: collect from the start instead of from the body tag
  bool keepBlank = false;   // -keepblank: keep blanks inside the emitted words
  int verbosity = 2;        // -verbosity: diagnostic lines are written when 0 or more
};

// Extracts the main text of an HTML page: the visible text of the body where it is dense
// compared with the markup around it. result receives the text, empty when the page has too
// little of it. Returns the position in the collected text of the first emitted character
// (0 when nothing was emitted). Diagnostic lines go to sink; the work buffers come from
// workMemory, and when they cannot be had the result is empty.
int html2text(std::string_view page, std::string& result, DiagnosticsSink& sink,
              const Html2TextOptions& options = {},
              std::pmr::memory_resource* workMemory = std::pmr::new_delete_resource());

}  // namespace quorlane
