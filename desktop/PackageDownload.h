// One download of a file over HTTP on a thread of its own, checked against
// the SHA-256 digest it must have: the bytes go to "<file>.part", which
// becomes the file only when its digest matches, so a file at the
// destination is always one that was checked.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// The SHA-256 digest of a file as 64 lower-case hex digits; "" when the file
// cannot be read.
std::string PackageDownload_FileSha256(const std::string& path);

// Whether the text is a SHA-256 digest in hex (64 digits, either case).
bool PackageDownload_IsSha256(const std::string& text);

class PackageDownload {
 public:
  enum class Status { kRunning, kDone, kFailed };

  // Nothing starts before Start(). The digest is compared without regard to
  // letter case.
  PackageDownload(std::string url, std::string destination, std::string sha256);
  // Cancels a transfer still running and waits for its thread.
  ~PackageDownload();
  PackageDownload(const PackageDownload&) = delete;
  PackageDownload& operator=(const PackageDownload&) = delete;

  void Start();
  Status Poll() const { return m_status.load(std::memory_order_acquire); }
  // Why it failed (empty while it has not).
  std::string Error() const;

 private:
  void Run();
  void Fail(const std::string& why);

  std::string m_url;
  std::string m_destination;
  std::string m_sha256;
  std::thread m_thread;
  std::atomic<Status> m_status{Status::kRunning};
  std::atomic<bool> m_cancel{false};
  mutable std::mutex m_errorLock;
  std::string m_error;
};
