// Library tests with streamed assets: asset files written for the test and
// removed after it, the tasks the decoding threads hold, and an allocator
// hook that counts.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "QJAL/src/DecodingThread.h"
#include "QJAL/src/DecodingThreadPool.h"
#include "QJAL/src/Engine.h"
#include "VorbisFixture.h"

namespace qjal_test {

// Counts every block taken through the library's allocator hooks.
struct CountingAllocator {
  static inline int allocations = 0;
  static void Install() {
    allocations = 0;
    static const qjal_alloc_fns_t counting = {
        [](size_t n) -> void* { return ++allocations, std::calloc(1, n); },
        [](size_t a, size_t n) -> void* { return ++allocations, std::aligned_alloc(a, n); }, std::free};
    QJAL_SetAllocatorFunctions(&counting);
  }
  static void Uninstall() { QJAL_SetAllocatorFunctions(nullptr); }
};

// Counts the files the host's hooks opened and closed.
struct CountingFiles {
  static inline int opened = 0, closed = 0;
  static void Install() {
    opened = closed = 0;
    qjal_file_fns_t fns = {
        [](const char* path, void* user, qjal_file_open_cb on_open, qjal_file_fail_cb on_fail) {
          FILE* f = std::fopen(path, "rb");
          if (!f) return on_fail(user);
          ++opened;
          on_open(f, user);
        },
        [](void* f) { return ++closed, std::fclose(static_cast<FILE*>(f)); },
        [](void* b, size_t s, size_t n, void* f) { return std::fread(b, s, n, static_cast<FILE*>(f)); },
        [](void* f, long o, int w) { return std::fseek(static_cast<FILE*>(f), o, w); },
        [](void* f) { return std::ftell(static_cast<FILE*>(f)); }};
    QJAL_SetFilesystemFunctions(&fns);
  }
  static void Uninstall() { QJAL_SetFilesystemFunctions(nullptr); }
};

class StreamLibraryTest : public LibraryTest {
 protected:
  void TearDown() override {
    LibraryTest::TearDown();
    for (const std::string& path : files_) std::remove(path.c_str());
  }

  // A file-streamed group-0 asset over the bytes, written to a file of its own.
  int32_t AddStreamed(const char* name, const std::vector<uint8_t>& bytes, double duration) {
    files_.push_back(WriteTempFile(bytes, name));
    QJAL_Asset record{name, files_.back().c_str(),       QJAL_ASSET_STREAMED, 1.0f, 0,
                      1000, static_cast<float>(duration)};
    int32_t id = -1;
    EXPECT_EQ(QJAL_AudioCreate(&record, &id), QJAL_OK);
    return id;
  }
  // Active and pending tasks of every decoding thread.
  static size_t TasksInThreads() {
    size_t n = 0;
    DecodingThreadPool* pool = Engine::GetDecodingThreadPool();
    for (size_t i = 0; i < pool->GetThreadCount(); ++i) n += pool->GetThread(i).GetNumTasks();
    return n;
  }

 private:
  std::vector<std::string> files_;
};

}  // namespace qjal_test
