/*
 * Keeps one function pointer and calls it on every query. No string is cached, so a newly
 * installed source shows in the next answer.
 */
#include "Files/IO/GLStrings.h"

#include <atomic>

namespace {

constexpr size_t kMaxGLStringLength = 2047;

std::atomic<PlatformGLStringSource> g_source{nullptr};

}  // namespace

void Platform_SetGLStringSource(PlatformGLStringSource source) { g_source.store(source); }

PlatformGLStrings Platform_GLStrings() {
  // Loaded once, so the pointer tested for null is the one that is called, even if another thread
  // swaps it in between.
  const PlatformGLStringSource source = g_source.load();
  return source != nullptr ? source() : PlatformGLStrings{};
}

void OsInfo_GLEntries(OsInfoEntry out[3]) {
  const PlatformGLStrings strings = Platform_GLStrings();
  out[0] = {"gl_vendor_string", strings.vendor.substr(0, kMaxGLStringLength)};
  out[1] = {"gl_renderer_string", strings.renderer.substr(0, kMaxGLStringLength)};
  out[2] = {"gl_version_string", strings.version.substr(0, kMaxGLStringLength)};
}
