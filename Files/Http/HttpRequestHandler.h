// The HTTP client of the runner: one worker thread drives libcurl's multi
// interface over every transfer in flight. Requests are handed over through
// a queue and the worker is woken for them; it never blocks on one transfer.
// When a transfer reports bytes, ends or fails, the worker writes the result
// into the pending records of its id (FinishHTTPRequest) under "HttpMutex";
// the asynchronous phase delivers them from there.
//
// Client settings: the time-out, in whole seconds, is both the connect limit
// and the stall limit (no byte for that long fails the transfer), and ten
// time-outs bound the whole transfer; redirects
// are followed up to kMaxRedirects and the result carries the final URL; TLS
// peers are verified against the system's certificates; only http and https
// are spoken, redirects included.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

constexpr int kMaxRedirects = 10;
constexpr int kDefaultHttpTimeoutMs = 60000;

// Whole seconds for a time-out in milliseconds, a part of a second counting
// as a second; 0 or less means the 60000 ms default, never "no limit".
long HttpTimeoutSeconds(int32_t milliseconds);

class HTTPRequestHandler {
 public:
  // The shared handler; the first call starts the worker.
  static HTTPRequestHandler* getInstance();
  // Stops the worker and aborts every transfer, queued or running; nothing
  // more is written into the records. The next getInstance starts anew.
  static void Shutdown();

  // Each reports into the records of `id`. Only a GET reports progress.
  void httpGet(const std::string& url, int32_t id, int32_t timeoutMs);
  // A GET whose body is written to `filePath` as it arrives instead of being
  // held: the record gets an empty body. The file is closed when the
  // transfer succeeds and removed when it fails (a failed write fails it).
  void httpGetToFile(const std::string& url, const std::string& filePath, int32_t id, int32_t timeoutMs);
  void httpPost(const std::string& url, const std::string& postText, int32_t id, int32_t timeoutMs);
  // No header text and no body are not the same as empty ones: no body sends
  // none at all.
  void httpRequest(const std::string& url, const std::string& method,
                   const std::optional<std::string>& headerText, const std::optional<std::string>& body,
                   int32_t id, int32_t timeoutMs);

  // Test-only: certificates trusted instead of the system's (a PEM file;
  // empty: the system's), and the body size past which a transfer fails (the
  // records count in 32 bits, so the limit never goes higher).
  static void SetExtraCertificates(const std::string& pemPath);
  static void SetMaxBodyBytes(int64_t bytes);

  struct Worker;
  ~HTTPRequestHandler();

 private:
  HTTPRequestHandler();
  std::unique_ptr<Worker> m_worker;
};

// Writes a result into every pending record of the id: completed, the
// success flag, the HTTP status, the response headers parsed from the text,
// the final URL when given, and the data (the record's block grows to fit).
// Nothing happens when no record has the id. Takes "HttpMutex".
void FinishHTTPRequest(const uint8_t* data, bool success, int32_t status, const char* headerText, int32_t id,
                       int32_t length, const char* finalUrl);

// A response body in a block the record can own (new[]): `length` bytes of
// a block of `capacity`, which leaves room for a terminating zero after them.
struct HttpBody {
  std::unique_ptr<uint8_t[]> bytes;
  int32_t length = 0;
  int32_t capacity = 0;
};
// As above, but the first record of the id takes the block itself rather
// than a copy, so a large body is not held twice; any other record copies.
void FinishHTTPRequest(HttpBody body, bool success, int32_t status, const char* headerText, int32_t id,
                       const char* finalUrl);
// A progress report: the first record of the id is receiving, with the
// announced length (-1 unknown) and `count` more bytes. Takes "HttpMutex".
void ReceivedHTTPBytes(int32_t id, int64_t contentLength, int64_t count);
