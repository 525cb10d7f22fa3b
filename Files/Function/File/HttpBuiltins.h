// The http_* built-ins' shared parts: the connect time-out every request
// takes, the completion functions that turn a finished request into its
// event map (subtype 62), and the group's shutdown.
#pragma once

#include <cstdint>

class HTTP_REQ_CONTEXT;

constexpr int kHttpEventSubtype = 62;
constexpr int32_t kHttpConnectTimeoutDefault = 60000;
constexpr int32_t kHttpConnectTimeoutMax = 600000;

// The time-out in milliseconds, kept between 1 and 600000.
int32_t HttpBuiltins_ConnectTimeout();
void HttpBuiltins_SetConnectTimeout(int32_t milliseconds);
// Stops the transfers, forgets the pending requests undelivered and restores
// the default time-out.
void HttpBuiltins_Shutdown();

// Completion functions (the pending records' process callbacks). Each fills
// the map with "id", "url", "http_status", "response_headers", "status" and
// "result", and answers 62.
// The body as a string, cut at its first zero byte; "status" 0 or -1.
int HttpRequestCallback(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);
// userData is the buffer index: the body goes in at its seek position (a
// growable buffer grows, another takes what fits), the position moves past
// it; "result" is the new position, "contentLength" and "sizeDownloaded" the
// bytes received.
int HttpBufferRequestCallback(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);
// userData is the target path (a malloc'ed text). The client writes the body
// into the temporary file beside it as it arrives; only a successful transfer
// renames that over the target, so a failure or an interrupted write leaves
// any earlier file whole; "result" is the path, "status" 0 when written, else -1.
int HttpGetFileCallback(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);
// Clean-ups: the buffer's use count lowered; the path freed.
void HttpBufferRequestCleanup(HTTP_REQ_CONTEXT* context);
void HttpGetFileCleanup(HTTP_REQ_CONTEXT* context);
