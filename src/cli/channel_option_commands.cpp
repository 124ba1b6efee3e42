// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/cli_run.h"
#include "core/commands/settings_check.h"

namespace quorlane::cli {

namespace {

// Files a channel under another directory and shows or changes the channel's own refresh period
// and text conversion. Both commands first resolve their argument to a stored channel, then check
// the options, and only then let app_ change the store, so a refused value changes nothing. The
// status that comes back is turned into a message and an exit code.
constexpr std::string_view kDefault = "default";

// "NAME\tVALUE\tchannel" for an option the channel chose, "...\tdefault" for one of the settings.
std::string OptionLine(std::string_view name, const std::string& value, bool own) {
  return std::string(name) + "\t" + value + "\t" + (own ? "channel" : "default") + "\n";
}

}  // namespace

int CCliRun::Move() {
  const auto channel = Channel(Positional(0));
  if (!channel) return kExitFailed;
  // Must come before Directory, which reads a missing id as 0 and would move the channel to the
  // top level.
  if (!args_.Option("dir")) return Fail("move needs --dir ID", kExitUsage);
  const std::optional<int> to = Directory(args_.Option("dir"));
  if (!to) return kExitUsage;
  std::optional<int> from;
  if (const auto given = args_.Option("from")) {
    // Only the form of the id is checked, not whether the directory exists: channels of a removed
    // directory keep its id and must still be movable out of it.
    from = WholeNumber(*given);
    if (!from || *from < 0) return Fail("no directory has the id " + Gb(*given), kExitUsage);
  }
  const MoveResult result = app_.MoveChannel(channel->url, *to, from);
  switch (result.status) {
    case MoveStatus::kMoved:
      return kExitOk;
    case MoveStatus::kStoreFailed:
      return Fail(StoreFailureLine(result.message));
    case MoveStatus::kDuplicate:
      return Fail(DescribeMoveFailure(result));
    case MoveStatus::kNoChannel:
      return Fail(channel->url + " stands in no directory " + args_.Option("from").value_or(""), kExitUsage);
    default:
      return Fail(DescribeMoveFailure(result), kExitUsage);
  }
}

int CCliRun::Options() {
  const auto channel = Channel(Positional(0));
  if (!channel) return kExitFailed;
  // The stored options are read first because they are saved as a whole below; an option not named
  // on the command line thus keeps its value.
  StoreRead<ChannelOptions> read = app_.ChannelOptionsOf(channel->url);
  if (!read.store.Ok()) return Fail(StoreFailureLine(read.store.error));
  ChannelOptions options = std::move(read.value);
  const auto period = args_.Option("period");
  const auto convert = args_.Option("convert");
  if (!period && !convert) {
    const EffectiveOptions effective = EffectiveChannelOptions(options, profile_);
    Print(stdout, OptionLine("period", std::to_string(effective.period), options.period.has_value()) +
                      OptionLine("convert", effective.conversion, options.conversion.has_value()));
    return kExitOk;
  }
  if (period) {
    // Cleared first, so that "default" leaves no value of the channel's own and the setting
    // applies again.
    options.period = std::nullopt;
    if (*period != kDefault) {
      options.period = WholeNumber(*period);
      if (!options.period || *options.period < kShortestChannelPeriod)
        return Fail("--period takes a whole number of minutes, 1 or more, or default", kExitUsage);
    }
  }
  if (convert) {
    options.conversion = std::nullopt;
    if (*convert != kDefault) {
      if (!IsConversionName(*convert))
        return Fail("--convert takes off, t2s, tw2s, tw2sp, hk2s or default", kExitUsage);
      options.conversion = *convert;
    }
  }
  // Both options are saved in one call.
  const OptionsResult result = app_.SetChannelOptions(channel->url, options);
  if (result.status == OptionsStatus::kSaved) return kExitOk;
  if (result.status == OptionsStatus::kStoreFailed) return Fail(StoreFailureLine(result.message));
  return Fail(DescribeOptionsFailure(result));
}

}  // namespace quorlane::cli
