/*
 * Fetches a file with libcurl on a worker thread and publishes it only after its SHA-256 matches.
 * The worker writes a ".part" file, closes it, reads it back for the digest and renames it. The
 * owner polls an atomic status, while the error text sits behind a mutex. Cancelling is a second
 * atomic, which the transfer reads through its progress callback. The digest helpers also stand
 * alone.
 */
#include "desktop/PackageDownload.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "Files/IO/LoadSave.h"

namespace fs = std::filesystem;

namespace {

// Seconds to wait for the host to answer at all.
constexpr long kConnectTimeoutSeconds = 10;

std::string LowerHex(const std::string& text) {
  std::string lower = text;
  // The cast to unsigned char matters: std::tolower is undefined for negative char values other
  // than EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  // libcurl passes a size of 1, so the item count equals the bytes written; a short count makes it
  // abort the transfer with a write error.
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

// Asked by the transfer now and then: a non-zero answer ends it.
int CancelRequested(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

void InitCurlOnce() {
  static std::once_flag once;
  // Runs on the thread calling Start, before its worker exists; call_once covers several downloads
  // starting together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string PackageDownload_FileSha256(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "";
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool ok = context != nullptr && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
  std::vector<char> piece(64 * 1024);
  size_t got = 0;
  while (ok && (got = std::fread(piece.data(), 1, piece.size(), file)) > 0)
    ok = EVP_DigestUpdate(context.get(), piece.data(), got) == 1;
  // fread returns 0 both at the end and on an error, so ferror is what keeps a half-read file from
  // yielding a digest.
  ok = ok && std::ferror(file) == 0;
  std::fclose(file);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High four bits first: byte 0xAF becomes "af".
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

bool PackageDownload_IsSha256(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

PackageDownload::PackageDownload(std::string url, std::string destination, std::string sha256)
    : m_url(std::move(url)), m_destination(std::move(destination)), m_sha256(LowerHex(sha256)) {}

PackageDownload::~PackageDownload() {
  // The flag must be set before the join, or the join would wait for the full transfer. It is read
  // only during the transfer, so hashing and renaming already under way run to their end.
  m_cancel = true;
  if (m_thread.joinable()) m_thread.join();
}

void PackageDownload::Start() {
  InitCurlOnce();
  // Call Start once per object: assigning to a std::thread that is still joinable terminates the
  // process.
  m_thread = std::thread([this] {
    // Nothing thrown here may end the process: it fails the download.
    try {
      Run();
    } catch (const std::exception& error) {
      Fail(error.what());
    } catch (...) {
      Fail("unexpected error");
    }
  });
}

std::string PackageDownload::Error() const {
  std::lock_guard<std::mutex> hold(m_errorLock);
  return m_error;
}

void PackageDownload::Fail(const std::string& why) {
  {
    std::lock_guard<std::mutex> hold(m_errorLock);
    m_error = why;
  }
  // Stored after the text, so whoever polls kFailed finds the reason already in place.
  m_status.store(Status::kFailed, std::memory_order_release);
}

void PackageDownload::Run() {
  const std::string part = m_destination + ".part";
  LoadSave::EnsureDirectoryIsCreated(part);
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (file == nullptr) return Fail("cannot write " + part);
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    std::fclose(file);
    return Fail("no HTTP client");
  }
  // libcurl writes here during the transfer, so the buffer must live until the handle is cleaned
  // up. Starting empty shows later whether it gave a detailed message.
  char message[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals, which are process-wide and unsuited to a worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Turns HTTP statuses of 400 and up into errors; otherwise an error page would be saved as the
  // body.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
  // Progress is off by default, and while it is off the cancel callback is not called.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CancelRequested);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &m_cancel);
  const CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  // fclose flushes the last buffered bytes, so a full disk may show only here. It also has to come
  // before the digest, which reopens the file by name.
  const bool closed = std::fclose(file) == 0;
  std::error_code ignored;
  if (result != CURLE_OK || !closed) {
    fs::remove(part, ignored);
    return Fail(result != CURLE_OK ? (message[0] != '\0' ? message : curl_easy_strerror(result))
                                   : "cannot write " + part);
  }
  const std::string digest = PackageDownload_FileSha256(part);
  if (digest != m_sha256) {
    fs::remove(part, ignored);
    return Fail("the package's SHA-256 is " + (digest.empty() ? std::string("unreadable") : digest) +
                ", not the expected " + m_sha256);
  }
  // The part file lies beside the destination, so this is a rename within one directory and
  // replaces an older file there in one step.
  fs::rename(part, m_destination, ignored);
  if (ignored) {
    fs::remove(part, ignored);
    return Fail("cannot move the package to " + m_destination);
  }
  m_status.store(Status::kDone, std::memory_order_release);
}
