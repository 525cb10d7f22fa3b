#include "Files/Http/HttpRequestHandler.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Files/Http/HttpHeaderText.h"
#include "Platform/PlatformLog.h"

namespace {

// The longest single wait of the worker: curl's own timers are shorter
// while transfers run; this only bounds an idle worker.
constexpr int kIdleWaitMs = 1000;
// A record counts its bytes in 32 bits and the error text's terminating
// zero must fit beside them.
constexpr int64_t kLargestBody = INT32_MAX - 1;
constexpr const char* kContentTypeForm = "Content-Type: application/x-www-form-urlencoded";
// curl would wait for a "100 Continue" before larger bodies; servers that
// never send one would stall every such request by a second.
constexpr const char* kNoExpect = "Expect:";
// A server that sends a byte just often enough never stalls a transfer; the
// whole transfer is bounded at this many time-outs as well.
constexpr int kWholeTransferTimeOuts = 10;

// Settings read when a transfer is built (on the caller's thread).
std::mutex s_settingsLock;
std::string s_extraCertificates;
int64_t s_maxBody = kLargestBody;

std::mutex s_instanceLock;
HTTPRequestHandler* s_instance = nullptr;

void LogLine(const std::string& text) { Platform_Log((text + "\n").c_str()); }

}  // namespace

// One transfer, owned by the queue and then by the worker.
struct HttpTransfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  int32_t id = 0;
  bool progress = false;
  bool tooLarge = false;
  int64_t maxBody = kLargestBody;
  std::string body;
  HttpBody data;  // the response body, handed to the record whole
  // A body written to a file instead: its path, the open file (from the
  // first byte on) and the bytes written.
  std::string sinkPath;
  std::FILE* sink = nullptr;
  int64_t sunk = 0;
  bool sinkFailed = false;
  HttpResponseHeaders responseHeaders;
  char error[CURL_ERROR_SIZE] = {};
  // The stall watch: curl samples its speed once a second, which lets a
  // stall run up to a second past the limit; the worker checks this instead.
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
  std::chrono::milliseconds stallLimit{0};
  // Set when the worker takes the transfer: queued time does not count.
  std::chrono::steady_clock::time_point deadline;
  std::chrono::seconds wholeLimit{0};
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;

  HttpTransfer() = default;
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    DropSink();  // aborted: a part of a body is no file
  }
  // Closes the file; false when its last bytes could not be written.
  bool CloseSink() {
    if (sink == nullptr) return !sinkFailed;
    const bool closed = std::fclose(sink) == 0;
    sink = nullptr;
    return closed && !sinkFailed;
  }
  void DropSink() {
    if (sinkPath.empty()) return;
    CloseSink();
    std::remove(sinkPath.c_str());
    sinkPath.clear();
  }
  void AddHeader(const std::string& line) { headers = curl_slist_append(headers, line.c_str()); }
};

namespace {

// A GET's progress: the first record of the id is receiving.
void didReceiveBytes(HttpTransfer& transfer, size_t count) {
  curl_off_t announced = -1;
  curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  ReceivedHTTPBytes(transfer.id, announced, static_cast<int64_t>(count));
}

// Room for `need` bytes and a terminating zero: the announced length when
// it covers them (one block for the whole body), else half as much again.
void GrowBody(HttpTransfer& transfer, int64_t need) {
  HttpBody& body = transfer.data;
  if (need + 1 <= body.capacity) return;
  curl_off_t announced = -1;
  curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  int64_t capacity = std::max<int64_t>(need + 1, int64_t(body.capacity) + body.capacity / 2);
  if (announced >= need && announced <= transfer.maxBody) capacity = std::max<int64_t>(need, announced) + 1;
  capacity = std::min<int64_t>(capacity, transfer.maxBody + 1);
  auto grown = std::make_unique<uint8_t[]>(size_t(capacity));
  if (body.length > 0) std::memcpy(grown.get(), body.bytes.get(), size_t(body.length));
  body.bytes = std::move(grown);
  body.capacity = static_cast<int32_t>(capacity);
}

// The body's bytes into the transfer's file; false when they cannot go.
bool WriteToSink(HttpTransfer& transfer, const char* bytes, size_t length) {
  if (transfer.sink == nullptr) transfer.sink = std::fopen(transfer.sinkPath.c_str(), "wb");
  if (transfer.sink == nullptr || std::fwrite(bytes, 1, length, transfer.sink) != length) {
    transfer.sinkFailed = true;
    std::snprintf(transfer.error, sizeof transfer.error, "Could not write the download to %s",
                  transfer.sinkPath.c_str());
    return false;
  }
  transfer.sunk += int64_t(length);
  return true;
}

size_t ReceiveBody(char* bytes, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  const size_t length = size * count;
  if (!transfer->sinkPath.empty()) {
    if (transfer->sunk + int64_t(length) > transfer->maxBody) {
      transfer->tooLarge = true;
      return 0;
    }
    if (!WriteToSink(*transfer, bytes, length)) return 0;
    transfer->lastActivity = std::chrono::steady_clock::now();
    if (transfer->progress && length > 0) didReceiveBytes(*transfer, length);
    return length;
  }
  const int64_t need = int64_t(transfer->data.length) + int64_t(length);
  if (need > transfer->maxBody) {
    transfer->tooLarge = true;
    return 0;  // anything short of `length` fails the transfer
  }
  GrowBody(*transfer, need);
  HttpBody& body = transfer->data;
  if (length > 0) std::memcpy(body.bytes.get() + body.length, bytes, length);
  body.length = static_cast<int32_t>(need);
  body.bytes[size_t(need)] = 0;  // text results read the body in place
  transfer->lastActivity = std::chrono::steady_clock::now();
  if (transfer->progress && length > 0) didReceiveBytes(*transfer, length);
  return length;
}

// Called by curl while a transfer runs; any byte moved either way counts.
int WatchProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  if (down == transfer->lastDown && up == transfer->lastUp) return 0;
  transfer->lastDown = down;
  transfer->lastUp = up;
  transfer->lastActivity = std::chrono::steady_clock::now();
  return 0;
}

size_t ReceiveHeader(char* bytes, size_t size, size_t count, void* user) {
  static_cast<HttpTransfer*>(user)->lastActivity = std::chrono::steady_clock::now();
  static_cast<HttpTransfer*>(user)->responseHeaders.AddLine(std::string_view(bytes, size * count));
  return size * count;
}

// A request that cannot start still ends, as a failure.
void FailAtOnce(int32_t id, const std::string& error) {
  LogLine("Download Error : " + error);
  FinishHTTPRequest(reinterpret_cast<const uint8_t*>(error.c_str()), false, 0, "", id,
                    static_cast<int32_t>(error.size() + 1), nullptr);
}

std::unique_ptr<HttpTransfer> NewTransfer(const std::string& url, int32_t id, int32_t timeoutMs) {
  auto transfer = std::make_unique<HttpTransfer>();
  transfer->id = id;
  CURL* easy = transfer->easy = curl_easy_init();
  if (easy == nullptr) {
    FailAtOnce(id, "The HTTP client could not start a request");
    return nullptr;
  }
  const long seconds = HttpTimeoutSeconds(timeoutMs);
  {
    std::lock_guard lock(s_settingsLock);
    transfer->maxBody = s_maxBody;
    if (!s_extraCertificates.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, s_extraCertificates.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // The stall rule is the worker's alone: curl's low-speed check counts body
  // bytes only, so header lines that keep coming would still fail it.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds);
  transfer->stallLimit = std::chrono::seconds(seconds);
  transfer->wholeLimit = std::chrono::seconds(seconds * kWholeTransferTimeOuts);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, WatchProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, ReceiveBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, ReceiveHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  return transfer;
}

// A method goes into the request line as it is: only a token may.
bool IsToken(const std::string& method) {
  return !method.empty() && std::all_of(method.begin(), method.end(), [](char c) {
    return c > ' ' && c < 0x7F && std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
  });
}

void SetBody(HttpTransfer& transfer, const std::string& body) {
  transfer.body = body;
  curl_easy_setopt(transfer.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.body.size()));
  curl_easy_setopt(transfer.easy, CURLOPT_POSTFIELDS, transfer.body.data());
}

long ResponseStatus(HttpTransfer& transfer) {
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

const char* FinalUrl(HttpTransfer& transfer) {
  const char* finalUrl = nullptr;
  curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &finalUrl);
  return finalUrl;
}

void requestFailed(HttpTransfer& transfer, CURLcode code);

// A transfer that ended with an answer, whatever its status. A body bound
// for a file is there once the file closes; the record gets none.
void requestFinished(HttpTransfer& transfer) {
  if (!transfer.sinkPath.empty()) {
    if (transfer.sink == nullptr && !transfer.sinkFailed) WriteToSink(transfer, "", 0);  // an empty body
    if (!transfer.CloseSink()) {
      if (transfer.error[0] == '\0')
        std::snprintf(transfer.error, sizeof transfer.error, "Could not write the download to %s",
                      transfer.sinkPath.c_str());
      requestFailed(transfer, CURLE_WRITE_ERROR);
      return;
    }
    transfer.sinkPath.clear();  // the file stays
  }
  const std::string headers = transfer.responseHeaders.Text();
  if (transfer.data.bytes == nullptr) {  // an empty body (or one gone to a file) is still a block
    transfer.data.bytes = std::make_unique<uint8_t[]>(1);
    transfer.data.capacity = 1;
  }
  FinishHTTPRequest(std::move(transfer.data), true, static_cast<int32_t>(ResponseStatus(transfer)),
                    headers.c_str(), transfer.id, FinalUrl(transfer));
}

// The error text becomes the body, with its terminating zero.
void requestFailed(HttpTransfer& transfer, CURLcode code) {
  transfer.DropSink();
  long status = ResponseStatus(transfer);
  const std::string headers = transfer.responseHeaders.Text();
  std::string error = transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(code);
  if (transfer.tooLarge) error = "Response body larger than " + std::to_string(transfer.maxBody) + " bytes";
  LogLine("Download Error : " + error);
  if (status == 200) {
    LogLine("http request failed yet has success response code");
    status = 500;
  }
  FinishHTTPRequest(reinterpret_cast<const uint8_t*>(error.c_str()), false, static_cast<int32_t>(status),
                    headers.c_str(), transfer.id, static_cast<int32_t>(error.size() + 1), FinalUrl(transfer));
}

void Complete(HttpTransfer& transfer, CURLcode code) {
  if (code == CURLE_OK) {
    requestFinished(transfer);
  } else {
    requestFailed(transfer, code);
  }
}

}  // namespace

struct HTTPRequestHandler::Worker {
  CURLM* multi = nullptr;
  std::thread thread;
  std::atomic<bool> stop{false};
  // Guards queued. Taken alone, never around "HttpMutex".
  std::mutex queueLock;
  std::vector<std::unique_ptr<HttpTransfer>> queued;
  // The worker's own.
  std::vector<std::unique_ptr<HttpTransfer>> running;

  void Hand(std::unique_ptr<HttpTransfer> transfer) {
    if (transfer == nullptr) return;
    {
      std::lock_guard lock(queueLock);
      queued.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi);
  }

  void TakeQueued() {
    std::vector<std::unique_ptr<HttpTransfer>> taken;
    {
      std::lock_guard lock(queueLock);
      taken.swap(queued);
    }
    for (auto& transfer : taken) {
      transfer->lastActivity = std::chrono::steady_clock::now();
      transfer->deadline = transfer->lastActivity + transfer->wholeLimit;
      curl_multi_add_handle(multi, transfer->easy);
      running.push_back(std::move(transfer));
    }
  }

  void EndFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto found = std::find_if(running.begin(), running.end(), [message](const auto& transfer) {
        return transfer->easy == message->easy_handle;
      });
      if (found == running.end()) continue;
      curl_multi_remove_handle(multi, message->easy_handle);
      Complete(**found, message->data.result);
      running.erase(found);
    }
  }

  // Fails the transfers that moved no byte for their time-out or ran past
  // their whole limit; answers the wait until the next one could.
  long EndStalled() {
    const auto now = std::chrono::steady_clock::now();
    long wait = kIdleWaitMs;
    for (auto transfer = running.begin(); transfer != running.end();) {
      HttpTransfer& t = **transfer;
      const auto stallLeft = t.lastActivity + t.stallLimit - now;
      const auto wholeLeft = t.deadline - now;
      const auto left = std::min<std::chrono::steady_clock::duration>(stallLeft, wholeLeft);
      if (left > std::chrono::milliseconds(0)) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        wait = std::min<long>(wait, static_cast<long>(ms));
        ++transfer;
        continue;
      }
      curl_multi_remove_handle(multi, t.easy);
      if (stallLeft <= std::chrono::milliseconds(0)) {
        std::snprintf(t.error, sizeof t.error, "Timed out: no data for %lld s",
                      static_cast<long long>(t.stallLimit.count() / 1000));
      } else {
        std::snprintf(t.error, sizeof t.error, "Timed out: the request took longer than %lld s",
                      static_cast<long long>(t.wholeLimit.count()));
      }
      Complete(t, CURLE_OPERATION_TIMEDOUT);
      transfer = running.erase(transfer);
    }
    return wait;
  }

  void Run() {
    while (!stop.load()) {
      TakeQueued();
      int active = 0;
      curl_multi_perform(multi, &active);
      EndFinished();
      const long stallWait = EndStalled();
      long wait = -1;
      curl_multi_timeout(multi, &wait);
      if (wait < 0 || wait > stallWait) wait = stallWait;
      if (!stop.load()) curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
    }
    for (auto& transfer : running) curl_multi_remove_handle(multi, transfer->easy);
    running.clear();
  }
};

long HttpTimeoutSeconds(int32_t milliseconds) {
  const int64_t ms = milliseconds <= 0 ? kDefaultHttpTimeoutMs : milliseconds;
  return static_cast<long>((ms + 999) / 1000);
}

HTTPRequestHandler::HTTPRequestHandler() : m_worker(std::make_unique<Worker>()) {
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  m_worker->multi = curl_multi_init();
  m_worker->thread = std::thread([worker = m_worker.get()] { worker->Run(); });
}

HTTPRequestHandler::~HTTPRequestHandler() {
  m_worker->stop.store(true);
  curl_multi_wakeup(m_worker->multi);
  m_worker->thread.join();
  m_worker->queued.clear();
  curl_multi_cleanup(m_worker->multi);
}

HTTPRequestHandler* HTTPRequestHandler::getInstance() {
  std::lock_guard lock(s_instanceLock);
  if (s_instance == nullptr) s_instance = new HTTPRequestHandler();
  return s_instance;
}

void HTTPRequestHandler::Shutdown() {
  std::lock_guard lock(s_instanceLock);
  delete s_instance;
  s_instance = nullptr;
}

void HTTPRequestHandler::httpGet(const std::string& url, int32_t id, int32_t timeoutMs) {
  std::unique_ptr<HttpTransfer> transfer = NewTransfer(url, id, timeoutMs);
  if (transfer != nullptr) transfer->progress = true;
  m_worker->Hand(std::move(transfer));
}

void HTTPRequestHandler::httpGetToFile(const std::string& url, const std::string& filePath, int32_t id,
                                       int32_t timeoutMs) {
  std::unique_ptr<HttpTransfer> transfer = NewTransfer(url, id, timeoutMs);
  if (transfer == nullptr) return;
  transfer->progress = true;
  transfer->sinkPath = filePath;
  m_worker->Hand(std::move(transfer));
}

void HTTPRequestHandler::httpPost(const std::string& url, const std::string& postText, int32_t id,
                                  int32_t timeoutMs) {
  std::unique_ptr<HttpTransfer> transfer = NewTransfer(url, id, timeoutMs);
  if (transfer == nullptr) return;
  SetBody(*transfer, postText);
  transfer->AddHeader(kContentTypeForm);
  transfer->AddHeader(kNoExpect);
  curl_easy_setopt(transfer->easy, CURLOPT_HTTPHEADER, transfer->headers);
  m_worker->Hand(std::move(transfer));
}

void HTTPRequestHandler::httpRequest(const std::string& url, const std::string& method,
                                     const std::optional<std::string>& headerText,
                                     const std::optional<std::string>& body, int32_t id, int32_t timeoutMs) {
  if (!IsToken(method)) {
    FailAtOnce(id, "Invalid HTTP method");
    return;
  }
  std::unique_ptr<HttpTransfer> transfer = NewTransfer(url, id, timeoutMs);
  if (transfer == nullptr) return;
  if (body.has_value()) SetBody(*transfer, *body);
  if (headerText.has_value()) {
    for (const HttpHeaderLine& header : HttpHeaderText_Split(*headerText)) {
      transfer->AddHeader(header.name + ": " + header.value);
    }
  }
  transfer->AddHeader(kNoExpect);
  curl_easy_setopt(transfer->easy, CURLOPT_HTTPHEADER, transfer->headers);
  // A HEAD answer has no body to wait for.
  if (method == "HEAD") curl_easy_setopt(transfer->easy, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(transfer->easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  m_worker->Hand(std::move(transfer));
}

void HTTPRequestHandler::SetExtraCertificates(const std::string& pemPath) {
  std::lock_guard lock(s_settingsLock);
  s_extraCertificates = pemPath;
}

void HTTPRequestHandler::SetMaxBodyBytes(int64_t bytes) {
  std::lock_guard lock(s_settingsLock);
  s_maxBody = std::clamp<int64_t>(bytes, 0, kLargestBody);
}
