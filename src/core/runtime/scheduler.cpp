// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/scheduler.h"

#include <algorithm>

#include "base/codepage.h"
#include "base/settings.h"
#include "store/channel_options_table.h"
#include "store/statements.h"

namespace quorlane {

namespace {

constexpr int32_t kTickMilliseconds = 100;

const std::string& DownloadingText() {
  static const std::string text = Utf8ToGb("正在下载...");
  return text;
}

}  // namespace

size_t CScheduler::ChannelQueueSize() const {
  CLockGuard guard(context_.locks.queue);
  return channelQueue_.size();
}

bool CScheduler::Idle() const { return context_.downloads.RunningWorkers() <= 0; }

bool CScheduler::RefreshAllEnabled() const {
  CLockGuard guard(context_.locks.queue);
  return context_.downloads.Jobs(guard).Empty() && Idle();
}

bool CScheduler::CycleRunning() const {
  if (refreshRequested_) return true;
  CLockGuard guard(context_.locks.queue);
  return !channelQueue_.empty() || !context_.downloads.Jobs(guard).Empty() || !Idle();
}

void CScheduler::ClearStatusColumn() {
  CLockGuard view(context_.locks.view);
  CChannelList& channels = context_.views.channels;
  for (const ChannelEntry& channel : channels.All(view)) channels.SetStatus(view, channel, "");
}

void CScheduler::SchedulerTick() {
  if (context_.paused()) return;
  const bool ready = context_.ready;
  if (ready && RefreshAllEnabled()) ClearStatusColumn();
  if (!ready) return;
  const bool automatic = ReadSetting(context_.profile, settings::kAutomatic) != 0;
  if (!automatic && !refreshRequested_) return;

  CLockGuard queue(context_.locks.queue);
  if (automatic) QueueOwnPeriods(queue);
  // Channels queued for their own periods neither start nor defer a cycle of the global one.
  const bool cycleQueued = CycleQueued(queue);
  if (counter_ < 0) {
    counter_ = 0;
    // Asked for while a cycle runs: its channels go on, and those of their own periods join.
    if (cycleQueued && fullCycle_) QueueAllOwnPeriods(queue);
    HandOverChannel(queue, !cycleQueued);
    return;
  }
  counter_ += kTickMilliseconds;
  const int64_t period = static_cast<int64_t>(ReadSetting(context_.profile, settings::kDownPeriod)) * 60000;
  const bool due = automatic && counter_ >= period;
  if (!due && channelQueue_.empty()) {
    if (Idle()) ClearStatusColumn();
    refreshRequested_ = false;
    return;
  }
  if (due || cycleQueued) counter_ = 0;
  HandOverChannel(queue, due && !cycleQueued);
}

void CScheduler::HandOverNext() {
  if (context_.paused() || !context_.ready || counter_ < 0) return;
  {
    CLockGuard queue(context_.locks.queue);
    if (channelQueue_.empty()) return;
    HandOverChannel(queue, false);
  }
  JobQueueTick();
}

bool CScheduler::Queued(const HeldLock<QueueLock>&, std::string_view url) const {
  return std::any_of(channelQueue_.begin(), channelQueue_.end(),
                     [&](const QueuedChannel& queued) { return queued.url == url; });
}

bool CScheduler::CycleQueued(const HeldLock<QueueLock>&) const {
  return std::any_of(channelQueue_.begin(), channelQueue_.end(),
                     [](const QueuedChannel& queued) { return !queued.own; });
}

void CScheduler::ReadPeriods() {
  CLockGuard queue(context_.locks.queue);
  std::vector<ChannelRow> rows;
  ReadPeriods(queue, rows);
}

void CScheduler::ReadPeriods(const HeldLock<QueueLock>&, std::vector<ChannelRow>& rows) {
  periodsRead_ = true;
  std::vector<ChannelOptionsRow> options;
  {
    CLockGuard database(context_.locks.database);
    try {
      SelectChannelNames(database, context_.channels, rows);
      options = SelectAllChannelOptions(database, context_.channels);
    } catch (const Ovalith::SQLException& e) {
      // The channels read before the failure are queued; without the options each follows the
      // global period.
      context_.failures.Record(e);
    }
  }
  std::map<std::string, OwnPeriod, std::less<>> read;
  for (const ChannelOptionsRow& option : options) {
    if (!option.period) continue;
    const auto channel =
        std::find_if(rows.begin(), rows.end(), [&](const ChannelRow& row) { return row.url == option.url; });
    if (channel == rows.end()) continue;  // no channel of that address any more
    OwnPeriod& own = read[option.url];
    own = {channel->desc, static_cast<int64_t>(*option.period) * 60000, 0};
    // A period that stays, or changes, still counts from the last hand-over.
    if (const auto known = ownPeriods_.find(option.url); known != ownPeriods_.end())
      own.since = known->second.since;
  }
  ownPeriods_ = std::move(read);
}

void CScheduler::QueueOwnPeriods(const HeldLock<QueueLock>& queue) {
  if (!periodsRead_) {
    std::vector<ChannelRow> rows;
    ReadPeriods(queue, rows);
  }
  for (auto& [url, own] : ownPeriods_) {
    own.since += kTickMilliseconds;
    if (own.since >= own.period && !Queued(queue, url)) channelQueue_.push_back({url, own.name, true});
  }
}

void CScheduler::QueueAllOwnPeriods(const HeldLock<QueueLock>& queue) {
  fullCycle_ = false;
  for (const auto& [url, own] : ownPeriods_) {
    if (!Queued(queue, url)) channelQueue_.push_back({url, own.name, true});
  }
}

void CScheduler::FillCycle(const HeldLock<QueueLock>& queue) {
  std::vector<ChannelRow> rows;
  ReadPeriods(queue, rows);
  for (ChannelRow& channel : rows) {
    // A cycle of the global period leaves the channels of their own periods to them.
    if (!fullCycle_ && ownPeriods_.contains(channel.url)) continue;
    if (fullCycle_ && Queued(queue, channel.url)) continue;
    channelQueue_.push_back({std::move(channel.url), std::move(channel.desc)});
  }
  fullCycle_ = false;
}

void CScheduler::HandOverChannel(const HeldLock<QueueLock>& queue, bool startCycle) {
  if (!context_.downloads.Jobs(queue).Empty() || context_.paused()) {
    // A cycle that is due but cannot fill yet stays due, so waiting jobs only defer it.
    if (startCycle) counter_ = -1;
    return;
  }
  if (startCycle) {
    FillCycle(queue);
    return;  // the first channel is handed over at a later tick
  }
  // One channel at a time waits until everything the one before caused has ended; more
  // than one are handed over while workers are free.
  const int atOnce = ReadSetting(context_.profile, settings::kChannelsAtOnce);
  const int freeWorkers = atOnce == 1 ? (Idle() ? 1 : 0)
                                      : ReadSetting(context_.profile, settings::kThreadNumber) -
                                            context_.downloads.RunningWorkers();
  std::vector<QueuedChannel> handed;
  while (static_cast<int>(handed.size()) < std::min(atOnce, freeWorkers) && !channelQueue_.empty()) {
    handed.push_back(std::move(channelQueue_.front()));
    channelQueue_.pop_front();
    if (const auto own = ownPeriods_.find(handed.back().url); own != ownPeriods_.end()) own->second.since = 0;
    context_.downloads.Jobs(queue).Append({"", handed.back().url, handed.back().url, ""});
  }
  if (handed.empty()) return;
  {
    CLockGuard view(context_.locks.view);
    CChannelList& channels = context_.views.channels;
    // A channel that stands in several directories under one name shows it on each of its rows.
    for (const ChannelEntry& channel : channels.All(view)) {
      const bool isHanded = std::any_of(handed.begin(), handed.end(), [&](const QueuedChannel& queued) {
        return queued.name == channel.name && queued.url == channel.address;
      });
      // Channels handed over before and still running keep their text.
      if (isHanded) {
        channels.SetStatus(view, channel, DownloadingText());
      } else if (atOnce == 1) {
        channels.SetStatus(view, channel, "");
      }
    }
  }
  context_.sink.StartTrayAnimation();
}

void CScheduler::JobQueueTick() {
  if (context_.paused()) return;
  // As many waiting jobs as channels may be handed over in one tick, while workers are free.
  const int atOnce = ReadSetting(context_.profile, settings::kChannelsAtOnce);
  for (int started = 0; started < atOnce; ++started) {
    if (started > 0 &&
        context_.downloads.RunningWorkers() >= ReadSetting(context_.profile, settings::kThreadNumber))
      return;
    std::optional<WaitingJob> job;
    {
      CLockGuard queue(context_.locks.queue);
      JobQueue& jobs = context_.downloads.Jobs(queue);
      if (!context_.ready || jobs.Empty()) return;
      job = *jobs.Head();
      jobs.RemoveHead();
    }
    context_.downloads.StartDownload(job->title, job->source, job->url, job->publicationTime);
  }
}

void CScheduler::RefreshAll() {
  counter_ = -1;
  {
    CLockGuard queue(context_.locks.queue);
    fullCycle_ = true;
  }
  refreshRequested_ = true;
  context_.sink.StartTrayAnimation();
}

void CScheduler::Stop() {
  CLockGuard queue(context_.locks.queue);
  context_.downloads.Jobs(queue).Clear();
  context_.downloads.Started(queue).Clear();
  channelQueue_.clear();
}

void CScheduler::RefreshChannel(int treeRow) {
  CLockGuard queue(context_.locks.queue);
  CLockGuard view(context_.locks.view);
  CChannelList& channels = context_.views.channels;
  const ChannelEntry* channel = channels.AtRow(view, treeRow);
  if (channel == nullptr || channel->name.empty() || channel->address.empty()) return;
  const std::string& url = channel->address;
  JobQueue& jobs = context_.downloads.Jobs(queue);
  for (size_t i = 0; i < jobs.Size(); ++i) {
    if (jobs.At(i).url == url) return;
  }
  jobs.Append({"", url, url, ""});
  channels.SetStatus(view, *channel, DownloadingText());
  channelQueue_.push_back({url, ""});
}

}  // namespace quorlane
