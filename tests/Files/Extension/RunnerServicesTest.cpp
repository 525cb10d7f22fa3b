// The runner interface table's services as native code calls them through
// their slots: buffers copied out and in, Base64 into a caller's buffer,
// paths into a caller's buffer, and a struct's member names.
#include <cstring>
#include <string>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Extension/RunnerServices.h"
#include "Platform/Thread.h"
#include "tests/Files/Extension/ExtensionTestSupport.h"

namespace extension_test {
namespace {

// Fetches native function pointers from the runner interface table by slot number, casts them to
// their signatures and calls them as an extension would. Each test gets its own copy of the table.
// The cast checks nothing, so a signature written here has to match the function in that slot.
// Buffers live in a table shared by the process, which is emptied after each test.
class RunnerServices : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    // The mutex is made once and kept for later tests; buffer calls need it to exist.
    if (g_pBufferMutex == nullptr) g_pBufferMutex = new Mutex("g_pBufferMutex");
  }
  void TearDown() override {
    // Buffers go first, while what the base fixture set up is still there.
    BufferTable_Reset();
    NativeTest::TearDown();
  }
  template <typename F>
  F Slot(size_t slot) {
    EXPECT_NE(m_table.slots[slot], nullptr) << "slot " << slot;
    return reinterpret_cast<F>(m_table.slots[slot]);
  }
  QJRunnerInterface m_table = Extension_BaseRunnerInterface();
};

TEST_F(RunnerServices, BuffersAreCopiedOutAndInUnderTheirIndex) {
  const int buffer = Slot<int (*)(int, int, int)>(53)(8, eBuffer_Format_Grow, 1);
  ASSERT_GE(buffer, 0);
  const unsigned char bytes[] = {1, 2, 3, 4, 5};
  // Five bytes written at offset 2 answer the end position, 2 + 5 = 7.
  EXPECT_EQ(
      Slot<int (*)(int, int, const unsigned char*, int, bool, bool)>(52)(buffer, 2, bytes, 5, true, false),
      7);
  void* copy = nullptr;
  int length = -1;
  ASSERT_TRUE(Slot<bool (*)(int, void**, int*)>(51)(buffer, &copy, &length));
  // The length is the extent written, not the 8 passed at creation, and the two bytes skipped in
  // front read as 0.
  ASSERT_EQ(length, 7);
  const unsigned char expected[] = {0, 0, 1, 2, 3, 4, 5};
  EXPECT_EQ(std::memcmp(copy, expected, 7), 0);
  // The copy belongs to the caller and came from the runner's allocator, so it goes back through
  // QJFree.
  QJFree(copy);
  EXPECT_FALSE(Slot<bool (*)(int, void**, int*)>(51)(buffer + 100, &copy, &length));
  // A failed call also clears the pointer, so the address freed above does not remain in it.
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(Slot<int (*)(int, int, const unsigned char*, int, bool, bool)>(52)(buffer + 100, 0, bytes, 5,
                                                                               true, false),
            -1);
  IBuffer* object = Slot<IBuffer* (*)(int)>(85)(buffer);
  ASSERT_NE(object, nullptr);
  // Unlike the copy above, this is the buffer's own storage, reached through the object instead of
  // the index.
  EXPECT_EQ(Slot<unsigned char* (*)(IBuffer*)>(87)(object), object->Data());
}

TEST_F(RunnerServices, TextsGoIntoTheCallersBufferOnlyWhenTheyFit) {
  auto encode = Slot<bool (*)(const unsigned char*, size_t, char*, size_t)>(65);
  const unsigned char data[] = {'a', 'b', 'c', 'd'};
  char out[16] = {};
  struct Case {
    size_t size;
    bool fits;
  };
  // Two groups of three bytes need 8 characters and a terminator.
  for (const Case& c : {Case{3, false}, Case{8, false}, Case{12, true}, Case{16, true}}) {
    SCOPED_TRACE(c.size);
    // Cleared before each size, so an empty text after a refusal shows that nothing was written,
    // not even a part.
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(encode(data, 4, out, c.size), c.fits);
    EXPECT_EQ(std::string(out), c.fits ? "YWJjZA==" : "");
  }
  auto bundlePath = Slot<bool (*)(char*, int, const char*)>(62);
  char path[512];
  ASSERT_TRUE(bundlePath(path, sizeof path, "data.txt"));
  EXPECT_EQ(std::string(path), LibraryFolder() + "/data.txt");
  EXPECT_FALSE(bundlePath(path, 4, "data.txt")) << "too long for the buffer";
}

TEST_F(RunnerServices, AStructMadeThroughTheSlotsNamesItsMembers) {
  RValue object;
  RValue_SetUndefined(&object);
  Slot<void (*)(RValue*)>(kSlotStructCreate)(&object);
  Slot<void (*)(RValue*, const char*, double)>(kSlotStructAddDouble)(&object, "x", 1);
  Slot<void (*)(RValue*, const char*, const char*)>(kSlotStructAddText)(&object, "label", "hi");
  Slot<void (*)(RValue*, const char*, long long)>(90)(&object, "big", 1LL << 40);
  auto names = Slot<int (*)(RValue*, const char**, int)>(92);
  // Room for two names against three members: the return value tells the caller how large an array
  // it needs.
  const char* found[2] = {};
  EXPECT_EQ(names(&object, found, 2), 3) << "every member is counted";
  ASSERT_NE(found[1], nullptr) << "two are filled in";
  // The pointer leads to the member inside the struct, so it is used before the struct is
  // released.
  RValue* big = Slot<RValue* (*)(RValue*, const char*)>(91)(&object, "big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Kind(), VALUE_INT64);
  EXPECT_EQ(Slot<const char* (*)(const RValue*)>(71)(big), std::string(KindName(big)));
  Slot<void (*)(RValue*)>(27)(&object);
  EXPECT_EQ(object.Kind(), VALUE_UNDEFINED);
  // A value that is no longer a struct has no members and gives 0.
  EXPECT_EQ(names(&object, found, 2), 0);
}

}  // namespace
}  // namespace extension_test
