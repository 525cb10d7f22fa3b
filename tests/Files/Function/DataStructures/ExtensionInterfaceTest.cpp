// The exported map, list and buffer functions as an extension library sees
// them: loaded with dlopen, calling by plain name into this executable.
#include <dlfcn.h>

#include <string>

#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMapAddInternal.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "tests/Files/Function/Buffers/BufferTestSupport.h"

namespace {

using V = QJRValue;

// Goes from the test into a loaded library and back into the running executable: Entry looks up a
// TestExtension_ function, that function calls the exported map, list or buffer functions, and the
// test checks the outcome from inside through the pools and built-ins. Containers and buffers
// cross the border as plain int indices, not as typed handles. The library has to be loaded before
// Entry is used, which SetUp ensures. The last test calls the F_DsMapAdd_Internal overloads
// directly, without a library function.
class ExtensionInterface : public BufferBuiltins {
 protected:
  void SetUp() override {
    BufferBuiltins::SetUp();
    EnsureBuiltinsRegistered(InitDataStructuresFunctions, "ds_map_create");
    DataStructures_Reset();
    DataStructures_Init();
    // RTLD_NOW resolves the functions the library needs while loading it, so one that this
    // executable does not export fails here with the dlerror text and not in the middle of a test.
    library_ = dlopen(TEST_EXTENSION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown also runs after the assertion in SetUp has failed, when library_ is still null.
    if (library_ != nullptr) dlclose(library_);
    DataStructures_Reset();
    BufferBuiltins::TearDown();
  }
  template <typename Fn>
  Fn* Entry(const char* name) {
    // Nothing checks Fn against the library: a signature that differs from the definition there
    // still compiles and links, so both must be changed together.
    auto* entry = reinterpret_cast<Fn*>(dlsym(library_, name));
    EXPECT_NE(entry, nullptr) << name;
    return entry;
  }
  // Gives the stored value itself, not a copy, or null for an absent key. The map must be live,
  // because At answers null for a destroyed one.
  static const RValue* Find(int map, const char* key) {
    const QJRValue name(key);
    const MapStore* entry = themaps.At(map)->Find(&name);
    return entry != nullptr ? &entry->m_value : nullptr;
  }
  void* library_ = nullptr;
};

TEST_F(ExtensionInterface, MapsKeepTheFirstNumberAndListsOwnTheirMaps) {
  // The second add, 2 under the same key, leaves the 1 in place, and the int is stored as a real
  // number.
  const int map = Entry<int(int, int)>("TestExtension_MapAddIntTwice")(1, 2);
  ASSERT_NE(Find(map, "k"), nullptr);
  EXPECT_EQ(Find(map, "k")->Kind(), VALUE_REAL);
  EXPECT_EQ(Find(map, "k")->val, 1.0);

  int inner = -1;
  const int list = Entry<int(int*)>("TestExtension_ListOwningMap")(&inner);
  // Position 2 is the third item, added after 1.5 and "text".
  EXPECT_TRUE(CallBuiltin("ds_list_is_map", {V(double(list)), V(2.0)}).val != 0);
  auto* text = Entry<const char*(int, int)>("TestExtension_ListString");
  auto* number = Entry<double(int, int)>("TestExtension_ListDouble");
  EXPECT_STREQ(text(list, 1), "text");
  EXPECT_EQ(text(list, 0), nullptr);   // a number
  EXPECT_EQ(text(list, -1), nullptr);  // outside
  EXPECT_EQ(number(list, 0), 1.5);
  EXPECT_EQ(number(list, 1), 0.0);  // not a number
  EXPECT_EQ(number(list, 9), 0.0);
  // Destroying the list destroys the map it owns.
  DsPools_DestroyList(list);
  EXPECT_EQ(themaps.At(inner), nullptr);
}

TEST_F(ExtensionInterface, ListSizeOfNoListIsTheScriptErrorAndZero) {
  auto* size = Entry<int(int)>("TestExtension_ListSize");
  // The library wants the bare index, and the built-ins below accept that same index as an
  // ordinary number.
  const int list = RefIndexOf(CallBuiltin("ds_list_create", {}).v64);
  CallBuiltin("ds_list_add", {V(double(list)), V(4.0)});
  EXPECT_EQ(size(list), 1);
  CallBuiltin("ds_list_destroy", {V(double(list))});
  int answer = -1;
  EXPECT_EQ(ErrorOf([&] { answer = size(list); }), "Data structure with index does not exist.");
  // With errors suppressed the call returns 0 for the destroyed list and for an index that was
  // never given out. The flag is global, so it is switched off again right after.
  g_fSuppressErrors = true;
  EXPECT_EQ(size(list), 0);
  EXPECT_EQ(size(500), 0);
  g_fSuppressErrors = false;
}

TEST_F(ExtensionInterface, BuffersResizeOnlyWhenTheyGrowAndReportTheirSize) {
  auto* resize = Entry<bool(int, int)>("TestExtension_Resize");
  auto* contents = Entry<bool(int, int*)>("TestExtension_Contents");
  const int fixed = CreateBuffer(100, eBuffer_Format_Fixed, 1);
  const int grow = CreateBuffer(4, eBuffer_Format_Grow, 1);
  // No buffer can report -7 as its size, so it serves as a marker. It is set again before the
  // failing call below, to show that this call leaves the output untouched.
  int size = -7;
  EXPECT_TRUE(contents(fixed, &size));
  EXPECT_EQ(size, 100);
  EXPECT_FALSE(resize(fixed, 50));
  EXPECT_EQ(GetIBuffer(fixed)->Size(), 100);
  EXPECT_TRUE(resize(grow, 64));
  EXPECT_EQ(GetIBuffer(grow)->Size(), 64);
  size = -7;
  EXPECT_FALSE(contents(grow + 5, &size));
  EXPECT_EQ(size, -7);
  EXPECT_FALSE(resize(grow + 5, 8));
}

TEST_F(ExtensionInterface, InternalAddsAnswerWhetherThePairWasAdded) {
  const int map = RefIndexOf(CallBuiltin("ds_map_create", {}).v64);
  EXPECT_TRUE(F_DsMapAdd_Internal(map, "id", 5.0));
  EXPECT_FALSE(F_DsMapAdd_Internal(map, "id", 6.0));
  EXPECT_EQ(Find(map, "id")->val, 5.0);
  // 2 to the power of 40 does not fit in 32 bits, and the entry must keep the 64-bit integer kind
  // instead of becoming a real.
  EXPECT_TRUE(F_DsMapAdd_Internal(map, "big", int64_t{1} << 40, false));
  EXPECT_EQ(Find(map, "big")->Kind(), VALUE_INT64);
  EXPECT_TRUE(F_DsMapAdd_Internal(map, "s", "text"));
  EXPECT_TRUE(F_DsMapAdd_Internal(map, 2.0, "two"));
  const QJRValue copied("copied");
  EXPECT_TRUE(F_DsMapAdd_Internal(map, "v", &copied));
  EXPECT_STREQ(RValue_StringText(Find(map, "v")), "copied");
  // No live map: nothing to add to.
  EXPECT_FALSE(F_DsMapAdd_Internal(map + 3, "id", 5.0));
  EXPECT_FALSE(F_DsMapAdd_Internal(-1, 1.0, 1.0));
}

}  // namespace
