/*
 * Routes platform diagnostics through one replaceable function pointer; setting null restores the
 * standard error writer, so Platform_Log has a function to call at every moment.
 */
#include "Platform/PlatformLog.h"

#include <atomic>
#include <cstdio>

namespace {

void WriteToStandardError(const char* text) { std::fputs(text, stderr); }

std::atomic<PlatformLogFunction> g_logFunction{WriteToStandardError};

}  // namespace

void Platform_SetLogFunction(PlatformLogFunction function) {
  g_logFunction.store(function ? function : WriteToStandardError);
}

void Platform_Log(const char* text) { g_logFunction.load()(text); }

void Platform_SystemLog(const char* text) {
  if (text != nullptr) WriteToStandardError(text);
}
