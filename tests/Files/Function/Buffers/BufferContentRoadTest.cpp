// The road the game's content tables take: a scrambled, compressed file is
// loaded, unscrambled byte by byte with peek and poke, decompressed, and read
// back as one string.
#include <zlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/Files/Function/Buffers/BufferTestSupport.h"

namespace {

using V = QJRValue;

// Type codes go to the peek, poke and read built-ins as plain numbers.
constexpr int kTypeU8 = 1;
constexpr int kTypeString = 11;

// The cast keeps the low eight bits: position 0 gives 0x5A, position 1 gives 0x5A ^ 0x1F = 0x45.
// XOR undoes itself, so the test unscrambles with the same function.
unsigned char KeyByte(int position) { return static_cast<unsigned char>(0x5A ^ (position * 31)); }

std::string Scrambled(const std::string& text) {
  // Holds the capacity on entry to compress2 and the bytes actually written on return.
  uLongf length = compressBound(text.size() + 1);
  std::string packed(length, '\0');
  // The terminator goes along so that a string read stops at the end.
  compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(text.c_str()),
            text.size() + 1, Z_BEST_COMPRESSION);
  // Cut before scrambling, or the unused tail of the worst-case allocation would end up in the
  // file.
  packed.resize(length);
  for (size_t i = 0; i < packed.size(); ++i)
    packed[i] = static_cast<char>(packed[i] ^ KeyByte(static_cast<int>(i)));
  return packed;
}

TEST_F(BufferBuiltins, ContentTableRoadGivesBackTheJsonText) {
  const std::string json =
      R"({"items":[{"id":1,"name":"Lantern","price":12.5},{"id":2,"name":"Rope \u00e9","price":3}],"version":7})";
  PutBundleFile("content.dat", Scrambled(json));

  const QJRValue loaded = CallBuiltin("buffer_load", {V("content.dat")});
  // HandleOf gives -2 for anything but a buffer reference, so a failed load stops here.
  ASSERT_GE(HandleOf(loaded), 0);
  const int size = static_cast<int>(Real(CallBuiltin("buffer_get_size", {loaded})));
  for (int i = 0; i < size; ++i) {
    const QJRValue byte = CallBuiltin("buffer_peek", {loaded, V(i), V(kTypeU8)});
    ASSERT_EQ(byte.Kind(), VALUE_INT32);
    CallBuiltin("buffer_poke", {loaded, V(i), V(kTypeU8), V(byte.v32 ^ KeyByte(i))});
  }
  const QJRValue unpacked = CallBuiltin("buffer_decompress", {loaded});
  ASSERT_GE(HandleOf(unpacked), 0);
  // Deleted before the read, so the unpacked buffer has to stand without its source.
  CallBuiltin("buffer_delete", {loaded});
  EXPECT_EQ(Text(CallBuiltin("buffer_read", {unpacked, V(kTypeString)})), json);
}

// Workers create and free buffers through the engine entry points while the
// main thread runs built-ins on buffers of its own.
TEST_F(BufferBuiltins, BuiltinsRunWhileWorkersCreateAndFreeBuffers) {
  constexpr int kWorkers = 8;
  std::atomic<bool> failed{false};
  std::atomic<int> done{0};
  std::vector<QJRValue> mine;
  // Made before the workers start, on the table SetUp emptied, so they take indices 0 to 2, which
  // the last check relies on.
  for (int i = 0; i < 3; ++i) mine.push_back(CallBuiltin("buffer_create", {V(256), V(1), V(1)}));

  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      std::vector<int> held;
      for (int round = 0; round < 200; ++round) {
        const int handle = CreateBuffer(32, eBuffer_Format_Fixed, 1);
        IBuffer* buffer = GetIBuffer(handle);
        if (buffer == nullptr || buffer->m_RefCount != 0) failed = true;
        held.push_back(handle);
        // From round 25 on each create is paired with a free of the oldest, so slots are reused
        // while the main thread works.
        if (held.size() > 24) {
          FreeIBuffer(held.front());
          held.erase(held.begin());
        }
      }
      for (int handle : held) FreeIBuffer(handle);
      // Counted after the last free, since the main loop runs until all eight have reported.
      ++done;
    });
  }
  int round = 0;
  while (done.load() < kWorkers) {
    for (const QJRValue& handle : mine) {
      CallBuiltin("buffer_poke", {handle, V(round % 256), V(kTypeU8), V(round & 0xFF)});
      const QJRValue back = CallBuiltin("buffer_peek", {handle, V(round % 256), V(kTypeU8)});
      if (back.Kind() != VALUE_INT32 || back.v32 != (round & 0xFF)) failed = true;
      if (Real(CallBuiltin("buffer_get_size", {handle})) != 256) failed = true;
    }
    ++round;
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_FALSE(failed.load());
  int highest = 0;
  int capacity = 0;
  EXPECT_EQ(CountBuffers(highest, capacity), 3);
  EXPECT_EQ(highest, 2);
}

}  // namespace
