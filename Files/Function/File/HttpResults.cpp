// What a finished request gives the script: the completion functions run in
// the asynchronous phase on the main thread, under "HttpMutex", after the
// client's worker wrote the record for the last time.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/Console.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/File/HttpBuiltins.h"
#include "Files/Http/HttpLoadSave.h"
#include "Files/IO/LoadSave.h"

namespace {

constexpr double kStatusSucceeded = 0;
constexpr double kStatusFailed = -1;

int32_t HeldBytes(const HTTP_REQ_CONTEXT* context) {
  return context->m_pData == nullptr ? 0 : std::clamp(context->m_Received, 0, context->m_Capacity);
}

// The keys every completion map holds, then `result` as text or number.
int ResultMap(HTTP_REQ_CONTEXT* context, double status, double number, const char* text) {
  return CreateDsMap(
      6, "id", double(context->m_ID), nullptr, "url", 0.0, context->m_pURL != nullptr ? context->m_pURL : "",
      "http_status", double(context->m_HttpStatus), nullptr, "response_headers",
      double(context->m_ResponseHeaders), nullptr, "status", status, nullptr, "result", number, text);
}

int BufferIndex(void* userData) { return static_cast<int>(reinterpret_cast<intptr_t>(userData)); }

}  // namespace

int HttpRequestCallback(HTTP_REQ_CONTEXT* context, void*, int* mapIndex) {
  const double status = context->m_RequestStatus == 1 ? kStatusSucceeded : kStatusFailed;
  const auto* bytes = reinterpret_cast<const char*>(context->m_pData);
  const size_t held = size_t(HeldBytes(context));
  // The client ends a body with a zero inside the block: the text is read in
  // place, so a large body is not copied once more on its way to the map.
  if (bytes != nullptr && held < size_t(context->m_Capacity) && std::memchr(bytes, 0, held + 1) != nullptr) {
    *mapIndex = ResultMap(context, status, 0, bytes);
    return kHttpEventSubtype;
  }
  const std::string body = bytes == nullptr ? std::string() : std::string(bytes, strnlen(bytes, held));
  *mapIndex = ResultMap(context, status, 0, body.c_str());
  return kHttpEventSubtype;
}

int HttpBufferRequestCallback(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex) {
  const int32_t received = HeldBytes(context);
  int position = 0;
  if (IBuffer* buffer = GetIBuffer(BufferIndex(userData)); buffer != nullptr) {
    position = buffer->Position();
    const int end = IBuffer::CopyMemoryToBuffer(buffer, context->m_pData, received, 0, received, position,
                                                true, false, false);
    if (end >= 0) position = end;
    buffer->Seek(eBuffer_Start, position);
  }
  *mapIndex =
      ResultMap(context, context->m_RequestStatus == 1 ? kStatusSucceeded : kStatusFailed, position, nullptr);
  AddToDsMap(*mapIndex, "contentLength", double(received));
  AddToDsMap(*mapIndex, "sizeDownloaded", double(received));
  return kHttpEventSubtype;
}

// A completed transfer of an error page (404, 500, ...) is not the file
// asked for: the old file stays and the request reports failure. Neither is
// a part of it (206): the download asks for no range, so a part is never the
// whole file.
bool IsWholeFileStatus(int httpStatus) { return httpStatus >= 200 && httpStatus <= 299 && httpStatus != 206; }

int HttpGetFileCallback(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex) {
  const char* path = static_cast<const char*>(userData);
  bool written = false;
  if (path != nullptr) {
    const std::string temporary = LoadSave::HTTP_DownloadTemporary(path, context->m_ID);
    if (context->m_RequestStatus == 1 && IsWholeFileStatus(context->m_HttpStatus))
      written = LoadSave::ReplaceFileWith(temporary, path);
    else
      std::remove(temporary.c_str());
  }
  *mapIndex = ResultMap(context, written ? kStatusSucceeded : kStatusFailed, 0, path != nullptr ? path : "");
  return kHttpEventSubtype;
}

void HttpBufferRequestCleanup(HTTP_REQ_CONTEXT* context) {
  IBuffer* buffer = GetIBuffer(BufferIndex(context->m_pUserData));
  if (buffer == nullptr) return;
  if (--buffer->m_RefCount < 0) dbg_csol->Output("Decrementing buffer ref count to less than zero\n");
}

void HttpGetFileCleanup(HTTP_REQ_CONTEXT* context) {
  // A download finished but never delivered (a shutdown) leaves no file.
  if (context->m_pUserData != nullptr)
    std::remove(
        LoadSave::HTTP_DownloadTemporary(static_cast<const char*>(context->m_pUserData), context->m_ID)
            .c_str());
  std::free(context->m_pUserData);
  context->m_pUserData = nullptr;
}
