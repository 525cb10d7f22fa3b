// The buffer table: slot order, growth, reservation, lookups by address, and
// creation and freeing from many threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"

namespace {

// Starts each test from an empty table of capacity 0, because the table is shared by the whole
// process and the tests check exact handles and capacities. The script error state is reset too,
// since some tests switch g_fSuppressErrors on and do not switch it back.
class BufferTable : public ::testing::Test {
 protected:
  void SetUp() override { BufferTable_Reset(); }
  void TearDown() override {
    BufferTable_Reset();
    ScriptErrors_Reset();
  }
};

// A handle passes when it is below the capacity, whether or not its slot holds a buffer. Only
// GetIBuffer tells whether there is one.
TEST_F(BufferTable, HandleValidationChecksBufferHandlesAgainstTheCapacity) {
  EXPECT_FALSE(ValidateHandle(REFTYPE_BUFFER, 0)) << "no table yet";
  EXPECT_TRUE(ValidateHandle(REFTYPE_BUFFER, -1)) << "only the upper bound is checked";
  // The first creation gives the table its 32 slots, which set the limit checked below.
  ASSERT_EQ(CreateBuffer(4, eBuffer_Format_Grow, 1), 0);
  EXPECT_TRUE(ValidateHandle(REFTYPE_BUFFER, 0));
  EXPECT_TRUE(ValidateHandle(REFTYPE_BUFFER, 31)) << "a free slot inside the table";
  EXPECT_FALSE(ValidateHandle(REFTYPE_BUFFER, 32));
}

TEST_F(BufferTable, SlotsAreTakenLowestFirstAndTheCapacityDoubles) {
  int highest = 0;
  int capacity = 0;
  EXPECT_EQ(CountBuffers(highest, capacity), 0);
  EXPECT_EQ(highest, -1);
  EXPECT_EQ(capacity, 0);

  EXPECT_EQ(CreateBuffer(4, eBuffer_Format_Grow, 1), 0);
  EXPECT_EQ(BufferManager_GetBufferCount(), 32);
  // Takes slots 1 to 31, so that the next creation finds no free slot and has to double the table.
  for (int i = 1; i < 32; ++i) ASSERT_EQ(CreateBuffer(4, eBuffer_Format_Fixed, 1), i);
  EXPECT_EQ(BufferManager_GetBufferCount(), 32);
  EXPECT_EQ(CreateBuffer(4, eBuffer_Format_Fixed, 1), 32);
  EXPECT_EQ(BufferManager_GetBufferCount(), 64);
  EXPECT_EQ(g_BufferCount.load(), 64);

  // 33 buffers less one leaves 32, while the highest slot in use is still 32. The next creation
  // fills the gap at 3 before it looks further up.
  FreeIBuffer(3);
  EXPECT_EQ(GetIBuffer(3), nullptr);
  EXPECT_EQ(CountBuffers(highest, capacity), 32);
  EXPECT_EQ(highest, 32);
  EXPECT_EQ(capacity, 64);
  EXPECT_EQ(CreateBuffer(8, eBuffer_Format_Wrap, 1), 3);
  EXPECT_EQ(GetIBuffer(3)->Type(), eBuffer_Format_Wrap);

  FreeAllBuffers();  // the capacity never shrinks
  EXPECT_EQ(CountBuffers(highest, capacity), 0);
  EXPECT_EQ(highest, -1);
  EXPECT_EQ(capacity, 64);
  EXPECT_EQ(CreateBuffer(1, eBuffer_Format_Grow, 1), 0);
}

TEST_F(BufferTable, LookupsOutsideTheTableAnswerNull) {
  EXPECT_EQ(GetIBuffer(0), nullptr);  // capacity 0
  CreateBuffer(1, eBuffer_Format_Grow, 1);
  // 1 and 31 are free slots inside the capacity of 32; -1, 32 and 1 << 30 lie outside it. Unlike
  // ValidateHandle, the lookup refuses -1 as well.
  for (int index : {-1, 1, 31, 32, 1 << 30}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(GetIBuffer(index), nullptr);
  }
  FreeIBuffer(31);  // a free slot inside the table: nothing to do
  EXPECT_NE(GetIBuffer(0), nullptr);
}

TEST_F(BufferTable, AReservedSlotIsTakenButFreeToLookupsAndFreeAll) {
  // Reserving takes the lowest free slot without a buffer in it; BufferTable_Store puts one there
  // later.
  const int reserved = AllocBuffer();
  EXPECT_EQ(reserved, 0);
  EXPECT_EQ(GetIBuffer(reserved), nullptr);
  EXPECT_EQ(CreateBuffer(2, eBuffer_Format_Grow, 1), 1);  // not handed out twice

  FreeAllBuffers();  // leaves the reservation to its owner
  // Slot 1 was released and slot 0 is still reserved, so the lowest free slot is 1 again.
  EXPECT_EQ(CreateBuffer(2, eBuffer_Format_Grow, 1), 1);
  auto* buffer = new Buffer_Standard(5, eBuffer_Format_Fixed, 1);
  // Storing ends the reservation: from here the handle finds the buffer, and the count includes
  // it. The test does not delete the buffer itself.
  BufferTable_Store(reserved, buffer);
  EXPECT_EQ(GetIBuffer(reserved), buffer);
  int highest = 0;
  int capacity = 0;
  EXPECT_EQ(CountBuffers(highest, capacity), 2);
}

TEST_F(BufferTable, FindsABufferByItsDataAddress) {
  CreateBuffer(16, eBuffer_Format_Grow, 1);
  const int handle = CreateBuffer(16, eBuffer_Format_Fixed, 8);
  IBuffer* buffer = GetIBuffer(handle);
  // Only the exact start of the data matches. An address one byte into it finds no buffer.
  EXPECT_EQ(GetIBuffer(static_cast<void*>(buffer->Data())), buffer);
  EXPECT_EQ(GetIBuffer(static_cast<void*>(buffer->Data() + 1)), nullptr);
  int unrelated = 0;
  EXPECT_EQ(GetIBuffer(static_cast<void*>(&unrelated)), nullptr);
}

TEST_F(BufferTable, AllocateIBufferCopiesForFastBuffersAndWrapsOtherwise) {
  // This stack array ends before the fixture resets the table, so the wrapping buffer made from it
  // must not free it; Owned() answering false is what guards that.
  unsigned char bytes[] = {1, 2, 3, 4, 5};
  const int fast = AllocateIBuffer(bytes, 5, false, eBuffer_Format_Fast, 1);
  IBuffer* copy = GetIBuffer(fast);
  EXPECT_EQ(copy->Type(), eBuffer_Format_Fast);
  EXPECT_NE(copy->Data(), bytes);
  EXPECT_EQ(std::memcmp(copy->Data(), bytes, 5), 0);
  EXPECT_EQ(copy->Size(), 5);
  EXPECT_EQ(copy->UsedSize(), 5);
  // The copy is left positioned behind its bytes, while the wrapping buffer starts at 0. A caller
  // must seek back before reading the copy.
  EXPECT_EQ(copy->Position(), 5);

  const int wrapped = AllocateIBuffer(bytes, 5, false, eBuffer_Format_Fixed, 4);
  IBuffer* view = GetIBuffer(wrapped);
  EXPECT_EQ(view->Data(), bytes);
  EXPECT_EQ(view->UsedSize(), 5);
  EXPECT_EQ(view->Position(), 0);
  EXPECT_FALSE(view->Owned());
}

TEST_F(BufferTable, AnUnknownTypeRaisesAndTakesNoSlot) {
  std::string message;
  try {
    // The type is checked before a slot is looked for, so the failure leaves even the capacity at
    // 0.
    CreateBuffer(4, static_cast<eBuffer_Format>(5), 1);
  } catch (const QJKZLException& e) {
    message = e.message();
  }
  EXPECT_EQ(message,
            "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
            "buffer_vbuffer");
  EXPECT_EQ(BufferManager_GetBufferCount(), 0);
  // With errors suppressed the same failure comes back as handle -1 instead of an exception.
  g_fSuppressErrors = true;
  EXPECT_EQ(CreateBuffer(4, static_cast<eBuffer_Format>(-1), 1), -1);
  EXPECT_EQ(BufferManager_GetBufferCount(), 0);
}

TEST_F(BufferTable, WriteArrayAndTheCompiledWriteNameUnknownIndices) {
  const int handle = CreateBuffer(2, eBuffer_Format_Grow, 1);
  unsigned char bytes[] = {7, 8, 9};
  // Three bytes do not fit the size of 2, so this also goes through the growth of the buffer. 0 is
  // the answer on success.
  EXPECT_EQ(Buffer_Write_Array(handle, bytes, 3), 0);
  EXPECT_EQ(GetIBuffer(handle)->Data()[2], 9);
  g_fSuppressErrors = true;
  // Slot 5 is inside the table but empty. The suppressed error gives -1 and leaves its mark in
  // Code_Error_Occured.
  EXPECT_EQ(Buffer_Write_Array(5, bytes, 3), -1);
  EXPECT_TRUE(Code_Error_Occured);
}

// Workers create, fill, check and free buffers while the main thread keeps
// its own buffers and looks them up through every growth of the table.
TEST_F(BufferTable, WorkersCreateAndFreeWhileTheMainThreadLooksUp) {
  // A worker holds at most 31 buffers at once, so with the four of the main thread no more than 8
  // * 31 + 4 = 252 are alive, well within the 4096 owner entries.
  constexpr int kWorkers = 8;
  constexpr int kRounds = 300;
  std::atomic<bool> failed{false};
  std::atomic<int> done{0};
  // Every handle held at one moment is held by one thread only.
  std::vector<std::atomic<int>> owner(4096);
  for (auto& slot : owner) slot.store(-1);

  std::vector<int> mine;
  for (int i = 0; i < 4; ++i) mine.push_back(CreateBuffer(64, eBuffer_Format_Grow, 1));

  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    // w is captured by value because the loop changes it while the threads run. Everything else is
    // shared by reference and must live until the joins below.
    workers.emplace_back([&, w] {
      std::vector<int> held;
      for (int round = 0; round < kRounds; ++round) {
        const int handle =
            CreateBuffer(16 + round % 7, round % 2 ? eBuffer_Format_Fixed : eBuffer_Format_Grow, 1);
        // Set anew in each round, since a failed exchange overwrites it with the owner it found.
        int expected = -1;
        // Claims the handle for this worker. The exchange fails if another worker still holds it,
        // which would mean that the table gave out one slot twice.
        if (handle < 0 || handle >= 4096 || !owner[handle].compare_exchange_strong(expected, w))
          failed = true;
        IBuffer* buffer = GetIBuffer(handle);
        if (buffer == nullptr) {
          failed = true;
          continue;
        }
        // Sizes run from 16 to 22, so sixteen bytes fit. The worker's number is checked before the
        // buffer is freed, to notice if another thread wrote into it.
        std::memset(buffer->Data(), w, 16);
        held.push_back(handle);
        // Keep a few alive so the table grows; free the oldest.
        if (held.size() > 30) {
          const int oldest = held.front();
          held.erase(held.begin());
          if (GetIBuffer(oldest)->Data()[0] != w) failed = true;
          // The mark must go before the slot is freed. In the other order another worker could be
          // given the handle at once and find it still claimed.
          owner[oldest].store(-1);
          FreeIBuffer(oldest);
        }
      }
      for (int handle : held) {
        owner[handle].store(-1);
        FreeIBuffer(handle);
      }
      ++done;
    });
  }
  // Keeps looking up buffers while the workers make the table grow. The four handles are used by
  // this thread alone, so poking their bytes needs no lock.
  while (done.load() < kWorkers) {
    for (int handle : mine) {
      IBuffer* buffer = GetIBuffer(handle);
      if (buffer == nullptr || buffer->Size() != 64) {
        failed = true;
        continue;
      }
      buffer->PokeScalar(0, eBuffer_U8, BufferScalar::Integer(handle));
    }
  }
  // The joins come before the final checks, so no worker can still change the flag or the table.
  for (std::thread& worker : workers) worker.join();
  EXPECT_FALSE(failed.load());
  int highest = 0;
  int capacity = 0;
  EXPECT_EQ(CountBuffers(highest, capacity), 4);
  // Each worker reaches 31 buffers, and with the four of the main thread that makes at least 35,
  // more than the first 32 slots.
  EXPECT_GE(capacity, 64);
}

}  // namespace
