#include "Files/GameReader/GameImage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"

uint8_t* g_pWADBaseAddress = nullptr;
uint8_t* g_pWADEndAddress = nullptr;

namespace {
// Per thread: a worker reading the image never mixes its notes with the
// loading thread's.
thread_local WadProblem s_problem;
}  // namespace

void Wad_NoteProblem(uint32_t offset, const char* format, ...) {
  if (!s_problem.text.empty()) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  s_problem.text = text;
  s_problem.offset = offset;
}

const WadProblem& Wad_Problem() { return s_problem; }

void Wad_ClearProblem() { s_problem = WadProblem(); }

void Wad_SetImage(uint8_t* base, uint32_t length) {
  g_pWADBaseAddress = base;
  g_pWADEndAddress = base != nullptr ? base + length : nullptr;
}

bool Wad_InImage(const void* p, size_t n) {
  if (g_pWADBaseAddress == nullptr) return false;
  auto* q = static_cast<const uint8_t*>(p);
  if (q < g_pWADBaseAddress || q > g_pWADEndAddress) return false;
  return size_t(g_pWADEndAddress - q) >= n;
}

bool Wad_Pointer(uint32_t offset, size_t n, uint8_t*& out) {
  out = nullptr;
  if (offset == 0) return true;
  if (g_pWADBaseAddress == nullptr) return false;
  size_t size = size_t(g_pWADEndAddress - g_pWADBaseAddress);
  if (offset > size) {
    Wad_NoteProblem(offset, "offset 0x%x lies outside the file", offset);
    return false;
  }
  if (size - offset < n) {
    Wad_NoteProblem(offset, "offset 0x%x: %zu bytes run past the end of the file", offset, n);
    return false;
  }
  out = g_pWADBaseAddress + offset;
  return true;
}

bool Wad_Text(uint32_t offset, const char*& out) {
  out = nullptr;
  uint8_t* p;
  if (!Wad_Pointer(offset, 1, p)) return false;
  if (p == nullptr) return true;
  if (std::memchr(p, 0, size_t(g_pWADEndAddress - p)) == nullptr) {
    Wad_NoteProblem(offset, "text at offset 0x%x has no terminating zero", offset);
    return false;
  }
  out = reinterpret_cast<const char*>(p);
  return true;
}

bool Chunk_CountedList(const uint8_t* chunk, uint32_t length, const char* what, uint32_t& count) {
  if (Chunk_Word(chunk, length, 0, count) && uint64_t(count) + 1 <= uint64_t(length) / 4) return true;
  dbg_csol->Output("%s list runs past its chunk\n", what);
  Wad_NoteProblem(0, "its %s list runs past the chunk", what);
  return false;
}
