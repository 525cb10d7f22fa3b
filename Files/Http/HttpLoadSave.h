// Where every HTTP request of the runner starts: each function makes the
// pending record (a 131072-byte data block, the callbacks and user data kept
// for the asynchronous phase) and hands the request to the shared handler.
#pragma once

#include <cstdint>
#include <string>

#include "Files/AsyncEvent/HttpRequest.h"

constexpr int kHttpInitialDataBytes = 131072;

namespace LoadSave {

// Each answers the new record's id. Other threads post records too, so
// reading the counter before the call could name someone else's record.
// Time-outs are milliseconds; 0 or less means the 60000 ms default.
int32_t HTTP_Get(const char* url, HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData,
                 int32_t timeoutMs);
// A GET whose body goes, as it arrives, into the temporary file of `path`
// and this request (HTTP_DownloadTemporary); a successful transfer leaves it
// there for the completion to rename, a failed one removes it. The record
// holds no body.
int32_t HTTP_GetToFile(const char* url, const char* path, HttpProcessCallback process,
                       HttpCleanupCallback cleanup, void* userData, int32_t timeoutMs);
// Beside the target, named for the request, so two downloads of one target
// never write the same file.
std::string HTTP_DownloadTemporary(const std::string& path, int32_t id);
int32_t HTTP_Post(const char* url, const char* postText, HttpProcessCallback process,
                  HttpCleanupCallback cleanup, void* userData, int32_t timeoutMs);
// Null header text or body: none. A negative body length: the body is a
// zero-terminated text.
int32_t HTTP_Request(const char* url, const char* method, const char* headerText, const void* body,
                     HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData,
                     int32_t timeoutMs, int64_t bodyLength);
// The connect time-out in milliseconds every request the runner starts
// takes (scripts set it); 60000 until set. Main thread.
int32_t HTTP_ConnectTimeout();
void HTTP_SetConnectTimeout(int32_t milliseconds);
// Stops the handler (transfers aborted) and forgets the pending HTTP
// requests without delivering them (their clean-ups run); other records of
// the list stay.
void HTTP_Shutdown();

}  // namespace LoadSave
