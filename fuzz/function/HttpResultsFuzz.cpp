// Runs the three completion functions of the http_* built-ins over records
// finished with arbitrary bodies, lengths, outcomes and header texts, and
// turns arbitrary ds_maps into request header texts. The event maps must
// hold what the bytes allow: a "result" text no longer than the body and
// free of zero bytes, a buffer position inside the bytes received, a file
// written only on success; the header text has one line per entry and never
// settles a body longer than the one known.
//
// Input: a byte (bits 0-1: which completion function; bit 2: success; bits
// 3-7: the header text's length in 4-byte steps), then the header text, then
// the body. The same bytes, read as lines of "key=value", also make the map.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/File/HttpBuiltins.h"
#include "Files/Function/File/HttpHeaderMap.h"
#include "Files/Http/HttpLoadSave.h"
#include "Files/Http/HttpRequestHandler.h"
#include "fuzz/FuzzScratch.h"

namespace {

struct Expect {
  int which = 0;
  bool success = false;
  int32_t length = 0;
  int buffer = -1;
  std::string path;
};
Expect s_expect;

const MapStore* Entry(const char* key) {
  const CDS_Map* map = GetDsMap(g_HTTP_AsyncLoad);
  const QJRValue name(key);
  return map == nullptr ? nullptr : map->Find(&name);
}

void CheckEvent(int subtype) {
  if (subtype != kHttpEventSubtype) std::abort();
  const MapStore* result = Entry("result");
  const MapStore* status = Entry("status");
  if (result == nullptr || status == nullptr || Entry("response_headers") == nullptr) std::abort();
  if (s_expect.which == 1) {
    const double position = result->m_value.val;
    if (position < 0 || position > s_expect.length) std::abort();
    if (Entry("sizeDownloaded")->m_value.val != s_expect.length) std::abort();
    return;
  }
  const char* text = RValue_StringText(&result->m_value);
  if (text == nullptr) std::abort();
  if (s_expect.which == 2) {
    const bool written = access(s_expect.path.c_str(), F_OK) == 0;
    if (written != s_expect.success || (status->m_value.val == 0) != s_expect.success) std::abort();
    unlink(s_expect.path.c_str());
    return;
  }
  if (std::strlen(text) > size_t(s_expect.length)) std::abort();
}

std::string SaveFolder() {
  static std::string folder = [] { return MakeFuzzScratchFolder("fuzz_http_results"); }();
  return folder;
}

void RunCompletion(const uint8_t* data, size_t size) {
  const size_t headerLength = std::min<size_t>(size - 1, (data[0] >> 3) * 4);
  std::string headers(reinterpret_cast<const char*>(data) + 1, headerLength);
  const uint8_t* body = data + 1 + headerLength;
  s_expect = Expect{};
  s_expect.which = data[0] & 3;
  s_expect.success = (data[0] & 4) != 0;
  s_expect.length = int32_t(size - 1 - headerLength);
  void* user = nullptr;
  HttpProcessCallback process = HttpRequestCallback;
  HttpCleanupCallback cleanup = nullptr;
  if (s_expect.which == 1) {
    s_expect.buffer = CreateBuffer(8, (data[0] & 8) != 0 ? eBuffer_Format_Grow : eBuffer_Format_Fixed, 1);
    ++GetIBuffer(s_expect.buffer)->m_RefCount;
    user = reinterpret_cast<void*>(intptr_t(s_expect.buffer));
    process = HttpBufferRequestCallback;
    cleanup = HttpBufferRequestCleanup;
  } else if (s_expect.which == 2) {
    s_expect.path = SaveFolder() + "/file.bin";
    user = strdup(s_expect.path.c_str());
    process = HttpGetFileCallback;
    cleanup = HttpGetFileCleanup;
  }
  auto* record = new HTTP_REQ_CONTEXT("http://fuzz/", 16, process, cleanup, user, false);
  if (s_expect.which == 2 && s_expect.success) {
    // The client writes a file download's body into its temporary file.
    const std::string temporary = LoadSave::HTTP_DownloadTemporary(s_expect.path, record->m_ID);
    if (std::FILE* file = std::fopen(temporary.c_str(), "wb")) {
      std::fwrite(body, 1, size_t(s_expect.length), file);
      std::fclose(file);
    }
  }
  FinishHTTPRequest(body, s_expect.success, 200, nullptr, record->m_ID, s_expect.length, "http://fuzz/final");
  record->SetResponseHeaders(headers.data());
  AsyncQueue_Deliver(CheckEvent);
  if (g_pHttpHead != nullptr) std::abort();
  if (s_expect.buffer >= 0) {
    if (GetIBuffer(s_expect.buffer)->m_RefCount != 0) std::abort();
    FreeIBuffer(s_expect.buffer);
  }
}

void RunHeaderMap(const uint8_t* data, size_t size) {
  const int index = CreateDsMap(0);
  CDS_Map* map = GetDsMap(index);
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t equals = line.find('=');
    const QJRValue key(line.substr(0, equals).c_str());
    const std::string rest = equals == std::string::npos ? "" : line.substr(equals + 1);
    const QJRValue value = !rest.empty() && rest[0] == '#' ? QJRValue(std::strtod(rest.c_str() + 1, nullptr))
                                                           : QJRValue(rest.c_str());
    map->Add(&key, &value);
    start = end + 1;
  }
  const int64_t known = int64_t(data[0]) - 1;
  const HttpHeaderMapText out = HttpHeaderMap_ToText(map, known, (data[0] & 1) != 0);
  size_t lines = 0;
  for (size_t at = out.text.find("\r\n"); at != std::string::npos; at = out.text.find("\r\n", at + 2))
    ++lines;
  if (lines < size_t(map->Size())) std::abort();
  if (known >= 0 && (out.bodyLength < 0 || out.bodyLength > known)) std::abort();
  DestroyDsMap(index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  RunCompletion(data, size);
  RunHeaderMap(data, size);
  return 0;
}
