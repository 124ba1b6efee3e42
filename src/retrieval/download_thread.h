// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/diagnostics.h"
#include "base/messages.h"
#include "base/status_sink.h"
#include "base/stop_signal.h"
#include "base/transfer_limits.h"
#include "retrieval/download_session.h"
#include "retrieval/fetch_outcome.h"
#include "retrieval/http_request.h"
#include "retrieval/http_response.h"
#include "retrieval/url_parts.h"
#include "retrieval/worker_count.h"

namespace quorlane {

class CDownloadThread;

// One started download.
struct DownloadJob {
  CThreadMessageQueue* statusThread = nullptr;  // every message of the job goes there
  CDownloadThread* worker = nullptr;
  std::string title;  // without CR and LF; empty for a channel job
  std::string source;
  std::string url;
  std::string publicationTime;
  std::optional<std::string> body;  // nothing until the first piece arrives
  FetchOutcome outcome;             // how the fetch of url ended
  std::string contentType;          // of the answer, as the server wrote it
  // A channel's document is asked for only when it changed since it had sentValidators; the
  // answer's own validators are kept for the next time.
  HttpValidators sentValidators;
  HttpValidators validators;
  bool notModified = false;  // the server answered 304 to a conditional request
  UrlParts parts;            // server, object path, service and port of url
  std::thread::id workerThreadId;
};

// What a worker hands upward; the application core implements it.
class DownloadHooks {
 public:
  virtual ~DownloadHooks() = default;
  // The job's body has been fetched.
  virtual void TakeDocument(DownloadJob& job) = 0;
  // The end of every job, fetched or not.
  virtual void AfterDownload(DownloadJob& job) = 0;
  // The validators that the last download of a channel's document left; none by default.
  virtual HttpValidators ChannelValidators(const DownloadJob&) { return {}; }
  // A channel's document has not changed since its last download; nothing to dispatch.
  virtual void TakeNotModified(DownloadJob&) {}
};

// What a worker needs of the runtime that started it.
struct WorkerContext {
  StatusSink& sink;
  DownloadHooks& hooks;
  const TransferLimits& limits;
  const CStopSignal& stop;
  CWorkerCount& workers;         // the job's place, given back when the worker ends
  DiagnosticsSink& diagnostics;  // addresses that cannot be read
};

// The worker of one job with its HTTP state. It lives on its own thread for the run of the job;
// its destruction ends the job.
class CDownloadThread {
 public:
  static constexpr size_t kPieceSize = 4095;

  CDownloadThread(std::unique_ptr<DownloadJob> job, WorkerContext context);
  ~CDownloadThread();
  CDownloadThread(const CDownloadThread&) = delete;
  CDownloadThread& operator=(const CDownloadThread&) = delete;

  DownloadJob& Job() { return *job_; }

  // The worker's whole run: fetch, hand upward, finish. Returns 0.
  int RunDownloadJob();

  [[nodiscard]] bool CreateSession();
  [[nodiscard]] bool PrepareUrl(DownloadJob& job);
  // The HTTP status code of the answer, an internet error code (12000 and above), 1 without a
  // session, or 0 when server or object path is missing.
  uint32_t SendGet(const UrlParts& target);
  // A fresh session and one more send: 200 when the server answered, else the error code.
  uint32_t ReopenAndSend(const UrlParts& target);
  [[nodiscard]] bool FetchBody(DownloadJob& job);
  bool CloseAll();

  const CDownloadSession* Session() const { return session_.get(); }

 private:
  // The request in progress and what came back.
  struct Request {
    explicit Request(size_t cap) : response(cap) {}
    HttpResponse response;
    CURLcode result = CURLE_OK;
  };

  // Sends on the open session; 0 when the server answered, else the internet error code.
  uint32_t SendRequest(const UrlParts& target);

  std::unique_ptr<DownloadJob> job_;
  WorkerContext context_;
  std::unique_ptr<CDownloadSession> session_;
  std::unique_ptr<Request> request_;
  std::string connectedServer_;
};

}  // namespace quorlane
