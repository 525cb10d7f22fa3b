// The http_* built-ins: each checks the URL, starts the request through
// LoadSave's HTTP entry points and answers its id at once; the result comes
// later as an asynchronous event of subtype 62 (HttpResults.cpp).
#include "Files/Function/File/HttpBuiltins.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Function/File/HttpHeaderMap.h"
#include "Files/Http/HttpLoadSave.h"
#include "Files/IO/LoadSave.h"

namespace {

// Answered in place of a request id when the URL is refused or a download has no target path;
// nothing was started, so no event follows.
constexpr double kNotStarted = -1;

// Exactly these prefixes, in lower case: anything else starts nothing.
bool IsHttpUrl(const char* url) {
  return std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0;
}

bool IsText(const RValue& value) { return value.Kind() == VALUE_STRING; }

// Other kinds of argument count as "no headers" and give null, which HttpHeaderMap_ToText turns
// into empty text. The map is still owned by themaps, so the caller must hold the DsMutex for as
// long as it uses the pointer.
const CDS_Map* HeaderMap(RValue* arguments) {
  const uint32_t kind = arguments[2].Kind();
  if (kind != VALUE_REF && kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64) return nullptr;
  const int index = QJGetRef(arguments, 2, REFTYPE_DS_MAP, themaps.count, nullptr, true, true);
  return themaps.At(index);
}

}  // namespace

int32_t HttpBuiltins_ConnectTimeout() { return LoadSave::HTTP_ConnectTimeout(); }

void HttpBuiltins_SetConnectTimeout(int32_t milliseconds) {
  // Out-of-range values are pulled to the nearest limit: 0 and -5 become 1, 700000 becomes 600000.
  LoadSave::HTTP_SetConnectTimeout(milliseconds < 2 ? 1 : std::min(milliseconds, kHttpConnectTimeoutMax));
}

void HttpBuiltins_Shutdown() {
  LoadSave::HTTP_Shutdown();
  LoadSave::HTTP_SetConnectTimeout(kHttpConnectTimeoutDefault);
}

void F_HttpGet(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const char* url = QJGetString(arguments, 0);
  if (!IsHttpUrl(url)) return SetRealResult(result, kNotStarted);
  // The nulls stand for clean-up and user data: HttpRequestCallback ignores its user data, so
  // there is nothing to release.
  SetRealResult(result, LoadSave::HTTP_Get(url, HttpRequestCallback, nullptr, nullptr,
                                           LoadSave::HTTP_ConnectTimeout()));
}

void F_HttpPostString(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const std::string url = QJGetString(arguments, 0);
  const char* body = QJGetString(arguments, 1);
  if (!IsHttpUrl(url.c_str())) return SetRealResult(result, kNotStarted);
  SetRealResult(result, LoadSave::HTTP_Post(url.c_str(), body, HttpRequestCallback, nullptr, nullptr,
                                            LoadSave::HTTP_ConnectTimeout()));
}

void F_HttpGetFile(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const std::string url = QJGetString(arguments, 0);
  const std::string path = LoadSave::GetSaveFileName(QJGetString(arguments, 1));
  if (!IsHttpUrl(url.c_str()) || path.empty()) return SetRealResult(result, kNotStarted);
  // The folder must exist before the transfer starts, because the body is written to a temporary
  // file beside the target as it arrives.
  LoadSave::EnsureDirectoryIsCreated(path);
  // The callback runs after this function has returned and its local path is gone, so the request
  // gets its own copy. It has to come from malloc, as strdup's does, because HttpGetFileCleanup
  // releases it with free.
  SetRealResult(result,
                LoadSave::HTTP_GetToFile(url.c_str(), path.c_str(), HttpGetFileCallback, HttpGetFileCleanup,
                                         strdup(path.c_str()), LoadSave::HTTP_ConnectTimeout()));
}

void F_HttpRequest(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const std::string url = QJGetString(arguments, 0);
  const std::string method = QJGetString(arguments, 1);
  std::string text;
  IBuffer* buffer = nullptr;
  int bufferIndex = -1;
  int64_t knownLength = -1;
  if (IsText(arguments[3])) {
    text = QJGetString(arguments, 3);
    knownLength = int64_t(text.size());
  } else {
    bufferIndex = QJGetRef(arguments, 3, REFTYPE_BUFFER, BufferManager_GetBufferCount(), nullptr, true);
    buffer = GetIBuffer(bufferIndex);
    if (buffer != nullptr && buffer->UsedSize() > 0) knownLength = buffer->UsedSize();
  }
  if (!IsHttpUrl(url.c_str())) return SetRealResult(result, kNotStarted);

  // The buffer's used size decides its role: one holding 12 bytes is sent as the body with a known
  // length of 12, while one holding nothing is where the response will be stored.
  const bool receives = buffer != nullptr && buffer->UsedSize() == 0;
  const bool sendsBuffer = buffer != nullptr && !receives;
  HttpHeaderMapText headers;
  {
    // Held only while the map is looked up and turned into text; the request itself starts from
    // that text, after the lock is gone.
    DS_AutoMutex lock;
    headers = HttpHeaderMap_ToText(HeaderMap(arguments), knownLength, IsText(arguments[3]) || sendsBuffer);
  }
  const int32_t timeout = LoadSave::HTTP_ConnectTimeout();
  if (IsText(arguments[3])) {
    // The length passed is the settled one, not text.size(), so it agrees with the
    // "Content-Length" line: a text of 10 bytes with an entry of 4 passes 4, with an entry of 50
    // it passes 10.
    return SetRealResult(
        result, LoadSave::HTTP_Request(url.c_str(), method.c_str(), headers.text.c_str(), text.data(),
                                       HttpRequestCallback, nullptr, nullptr, timeout, headers.bodyLength));
  }
  if (sendsBuffer) {
    return SetRealResult(
        result, LoadSave::HTTP_Request(url.c_str(), method.c_str(), headers.text.c_str(), buffer->Data(),
                                       HttpRequestCallback, nullptr, nullptr, timeout, headers.bodyLength));
  }
  if (receives) {
    // Marks the buffer as in use until the response has been dealt with; HttpBufferRequestCleanup
    // takes this one count off again. Raised before the request starts, so the clean-up can never
    // come ahead of it.
    ++buffer->m_RefCount;
    // The user data carries the buffer's index, not its address: the callback and the clean-up
    // look it up again and skip their buffer work if it no longer exists.
    return SetRealResult(result,
                         LoadSave::HTTP_Request(url.c_str(), method.c_str(), headers.text.c_str(), nullptr,
                                                HttpBufferRequestCallback, HttpBufferRequestCleanup,
                                                reinterpret_cast<void*>(intptr_t(bufferIndex)), timeout, 0));
  }
  // Reached when the fourth argument is neither a string nor an existing buffer: the request goes
  // out without a body.
  SetRealResult(result, LoadSave::HTTP_Request(url.c_str(), method.c_str(), headers.text.c_str(), nullptr,
                                               HttpRequestCallback, nullptr, nullptr, timeout, 0));
}

void F_HttpGetRequestCrossorigin(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetStringResult(result, "");
}

// Cross-origin settings belong to browsers; a desktop client has none.
void F_HttpSetRequestCrossorigin(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetUndefinedResult(result);
}

void F_HttpGetConnectTimeout(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Releases whatever the result held before the integer is written over it.
  FREE_RValue(&result);
  RValue_SetInt32(&result, LoadSave::HTTP_ConnectTimeout());
}

void F_HttpSetConnectTimeout(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Goes through the limiting setter. Requests read the time-out when they start, so a change
  // reaches only later ones.
  HttpBuiltins_SetConnectTimeout(QJGetInt32(arguments, 0));
  SetUndefinedResult(result);
}
