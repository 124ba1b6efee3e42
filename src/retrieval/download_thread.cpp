// SPDX-License-Identifier: GPL-3.0-or-later
#include "retrieval/download_thread.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/url_credentials.h"
#include "retrieval/internet_errors.h"

namespace quorlane {

CDownloadThread::CDownloadThread(std::unique_ptr<DownloadJob> job, WorkerContext context)
    : job_(std::move(job)), context_(context) {
  job_->worker = this;
  job_->workerThreadId = std::this_thread::get_id();
}

CDownloadThread::~CDownloadThread() {
  CloseAll();
  context_.workers.Release();
  if (job_->statusThread != nullptr) job_->statusThread->Post({WM_JOB_THREAD_END, 0, {}});
}

int CDownloadThread::RunDownloadJob() {
  DownloadJob& job = *job_;
  if (!CreateSession()) {
    job.outcome.failure = FetchFailure::kTransfer;
    job.outcome.detail = "no internet session";
  } else if (!PrepareUrl(job)) {
    job.outcome = NotHttpOutcome();
  } else {
    if (job.statusThread != nullptr) job.statusThread->Post({WM_JOB_CONNECTING, 0, MaskUrlPassword(job.url)});
    // Article pages are fetched once; only channel documents are asked for conditionally.
    if (job.title.empty()) job.sentValidators = context_.hooks.ChannelValidators(job);
    if (FetchBody(job)) {
      context_.hooks.TakeDocument(job);
    } else if (job.notModified) {
      context_.hooks.TakeNotModified(job);
    }
  }
  context_.hooks.AfterDownload(job);
  CloseAll();
  return 0;
}

bool CDownloadThread::CreateSession() {
  auto session = std::make_unique<CDownloadSession>(context_.sink, context_.limits, &context_.stop);
  if (!session->IsOpen()) return false;
  session_ = std::move(session);
  return true;
}

bool CDownloadThread::PrepareUrl(DownloadJob& job) {
  // A link written on a line of its own is still the address.
  job.url = TrimmedWhiteSpace(job.url);
  if (job.url.empty()) return false;
  // A URL of scheme and host only gains the slash of its root path, before its query.
  const size_t pathEnd = std::min(job.url.find_first_of("?#"), job.url.size());
  const auto pathBegin = job.url.begin();
  if (std::count(pathBegin, pathBegin + static_cast<std::ptrdiff_t>(pathEnd), '/') < 3)
    job.url.insert(pathEnd, "/");
  auto parts = SplitUrl(job.url);
  if (!parts) {
    Diagnose(context_.diagnostics, "Unreadable address, not downloaded: %s\n",
             MaskUrlPassword(job.url).c_str());
    return false;
  }
  std::string& path = parts->objectPath;
  // A directory-like path is asked for as the directory itself; a query is never touched.
  if (path.size() >= 2 && path.find_first_of(".?") == std::string::npos && path.back() != '/') path += '/';
  job.parts = std::move(*parts);
  return true;
}

uint32_t CDownloadThread::SendRequest(const UrlParts& target) {
  if (!connectedServer_.empty() && connectedServer_ != target.server) session_->DropConnection();
  connectedServer_ = target.server;
  request_ = std::make_unique<Request>(context_.limits.bodyCap);
  session_->SetValidators(job_->sentValidators);
  session_->OnStatusCallback(internet_status::kHandleCreated);
  Credentials credentials;
  const bool login = UrlCredentials(job_->url, credentials);
  const auto started = std::chrono::steady_clock::now();
  request_->result =
      session_->Perform(RequestUrl(target), request_->response, login ? &credentials : nullptr);
  job_->outcome = MakeFetchOutcome(request_->result, request_->response, target,
                                   std::chrono::steady_clock::now() - started);
  if (request_->result == CURLE_OK || request_->response.Answered(true)) return 0;
  return InternetErrorCode(request_->result);
}

uint32_t CDownloadThread::SendGet(const UrlParts& target) {
  if (target.server.empty() || target.objectPath.empty()) return 0;
  if (!session_) return 1;
  session_->SetUrlText(target.server + target.objectPath);
  request_.reset();
  if (const uint32_t error = SendRequest(target); error != 0) {
    request_.reset();
    if (!CloseAll()) return 0;
    // A runtime that is shutting down makes no second attempt.
    if (context_.stop.Requested()) return error;
    if (error == kErrorTimeout && !context_.stop.SleepFor(context_.limits.retryPause)) return error;
    if (const uint32_t reopened = ReopenAndSend(target); reopened != 200) return reopened;
  }
  return static_cast<uint32_t>(request_->response.status);
}

uint32_t CDownloadThread::ReopenAndSend(const UrlParts& target) {
  if (target.server.empty() || target.objectPath.empty()) return 0;
  if (!CreateSession()) return kErrorInternalError;
  session_->SetUrlText(target.server + target.objectPath);
  if (const uint32_t error = SendRequest(target); error != 0) {
    request_.reset();
    CloseAll();
    return error;
  }
  return 200;
}

bool CDownloadThread::FetchBody(DownloadJob& job) {
  job.body.reset();
  job.notModified = false;
  const uint32_t status = SendGet(job.parts);
  if (status == 304 && !job.sentValidators.Empty() && request_->result == CURLE_OK) {
    // The answer to a conditional request: a success that brought nothing new.
    job.notModified = true;
    job.outcome.failure = FetchFailure::kNone;
    return false;
  }
  if (status != 200) return false;
  if (request_->result != CURLE_OK) {
    request_.reset();
    return false;
  }
  const std::string_view data = request_->response.body;
  job.contentType = request_->response.HeaderValue("Content-Type");
  job.validators = {request_->response.HeaderValue("ETag"), request_->response.HeaderValue("Last-Modified")};
  // UTF-16 text is full of NUL bytes; it is kept whole for its conversion.
  if (data.starts_with("\xFF\xFE") || data.starts_with("\xFE\xFF")) {
    job.body.emplace(data);
    return true;
  }
  for (size_t at = 0; at < data.size(); at += kPieceSize) {
    std::string_view piece = data.substr(at, kPieceSize);
    // Each piece is read as a NUL-terminated text, so a NUL byte ends it.
    piece = piece.substr(0, piece.find('\0'));
    if (!job.body) job.body.emplace();
    job.body->append(piece);
  }
  return true;
}

bool CDownloadThread::CloseAll() {
  connectedServer_.clear();
  if (request_ && session_) session_->OnStatusCallback(internet_status::kHandleClosing);
  request_.reset();
  session_.reset();
  return true;
}

}  // namespace quorlane
