/*
 * Checks the binary replies to the debugger's queries about data structures, buffers, instances,
 * structs, arrays and flex panel nodes, and the pokes that write into structures. Each test builds
 * live objects, encodes a request with DbgBytes, passes it through Answer straight to the query
 * function without a socket, and decodes the reply with DbgParse in wire order. Because a parser
 * only moves forward, values of no interest must still be read. A check that no bytes are left
 * shows that a reply carries nothing beyond what was expected.
 */
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Debug/DebugQueries.h"
#include "Files/Debug/DebugState.h"
#include "Files/UILayer/KZYoga.h"
#include "tests/Files/Debug/DebugTestSupport.h"

namespace debug_test {
namespace {

using runner_test::DbgBytes;
using runner_test::DbgParse;

// The reply payload of one query over a request payload.
template <typename Query>
std::vector<uint8_t> Answer(Query query, const DbgBytes& request, bool* whole = nullptr) {
  std::vector<uint8_t> bytes;
  DbgWriter out(bytes);
  DbgReader in(request.bytes().data(), request.bytes().size());
  // The query reads the request and writes the reply in one pass. Its result turns false when the
  // request ends before the entries it announced, while the bytes written so far remain a usable
  // reply.
  const bool read = query(in, out);
  if (whole != nullptr) *whole = read;
  return bytes;
}

class DebugQueries : public DebugWorld {};

TEST_F(DebugQueries, ListPagesCountFromTheirStart) {
  const int list = MakeList(60);
  // A page holds up to 50 entries and the count is the smaller of 50 and size minus start. Start
  // 50 of 60 gives 10, and start 70 gives -10, which is sent as it is with no entries behind it.
  // From -1 the whole list is wanted, but 60 entries are too many, so the count is 0.
  struct Case {
    int start;
    uint32_t startWord;
    int32_t count;
    double first;
  } cases[] = {{-1, 0, 0, 0}, {0, 0, 50, 0}, {50, 50, 10, 50}, {70, 70, -10, 0}};
  for (const Case& c : cases) {
    const auto bytes =
        Answer(Debug_GetStructures, DbgBytes().U32(1).U32(kDbgDsList).U32(uint32_t(list)).S32(c.start));
    DbgParse parse(bytes);
    EXPECT_EQ(parse.U32(), 1u);
    EXPECT_EQ(parse.U32(), kDbgDsList);
    EXPECT_EQ(parse.U32(), uint32_t(list));
    EXPECT_EQ(parse.U32(), c.startWord) << c.start;
    EXPECT_EQ(parse.U32(), 60u);
    EXPECT_EQ(parse.S32(), c.count) << c.start;
    const int entries = c.count > 0 ? c.count : 0;
    // MakeList fills entry i with the number i, so the first value of a page equals its start.
    for (int i = 0; i < entries; ++i) {
      EXPECT_EQ(parse.U32(), uint32_t(VALUE_REAL));
      EXPECT_EQ(parse.F64(), c.first + i);
    }
    EXPECT_EQ(parse.Left(), 0u) << c.start;
  }
  // A small list from -1 comes whole; a missing one is 0xFFFFFFFF.
  const int small = MakeList(3);
  // Two structures in one request: a list of three asked for from -1, then index 77, which does
  // not exist. Their answers follow each other under a single leading count.
  const auto both = Answer(Debug_GetStructures,
                           DbgBytes().U32(2).U32(0).U32(uint32_t(small)).S32(-1).U32(0).U32(77).S32(0));
  DbgParse whole(both);
  // Passes over the answer count and the echoed kind, index and start to reach the size.
  whole.U32();
  whole.U32();
  whole.U32();
  whole.U32();
  EXPECT_EQ(whole.U32(), 3u);
  EXPECT_EQ(whole.U32(), 3u);
  for (int i = 0; i < 3; ++i) {
    whole.U32();
    whole.F64();
  }
  // Kind, index and start are echoed for the missing list as well. The marker then stands where
  // the size would be, and no count follows it.
  whole.U32();
  whole.U32();
  whole.U32();
  EXPECT_EQ(whole.U32(), 0xFFFFFFFFu);
  EXPECT_EQ(whole.Left(), 0u);
}

TEST_F(DebugQueries, GridsComeWholeUpTo400CellsOrByColumn) {
  // 20 x 20 is exactly 400 cells and comes whole. 21 x 20 is 420, so from -1 it has zero columns;
  // asked for column 3 it sends that one column of 20 cells. Column 21 is one past the last, 20,
  // and gives none.
  struct Case {
    int width, height, start;
    uint32_t columns;
    size_t cells;
  } cases[] = {{20, 20, -1, 20, 400}, {21, 20, -1, 0, 0}, {21, 20, 3, 1, 20}, {21, 20, 21, 0, 0}};
  for (const Case& c : cases) {
    const int grid = MakeGrid(c.width, c.height);
    const auto bytes =
        Answer(Debug_GetStructures, DbgBytes().U32(1).U32(kDbgDsGrid).U32(uint32_t(grid)).S32(c.start));
    DbgParse parse(bytes);
    for (int i = 0; i < 4; ++i) parse.U32();
    EXPECT_EQ(parse.U32(), uint32_t(c.width));
    EXPECT_EQ(parse.U32(), uint32_t(c.height));
    EXPECT_EQ(parse.U32(), c.columns) << c.width << "x" << c.height << " from " << c.start;
    // A cell holding a number takes 12 bytes, a kind word and an 8-byte real, so 400 cells leave
    // 4800 bytes.
    EXPECT_EQ(parse.Left(), c.cells * 12) << c.width << "x" << c.height << " from " << c.start;
  }
}

TEST_F(DebugQueries, BufferPagesAre1024BytesAndAPageBeyondTheEndIsTheLast) {
  const int buffer = MakeBuffer(3000);
  uint8_t* data = GetIBuffer(buffer)->Data();
  // Neighbouring bytes differ by 7, so a page shifted by one byte would not compare equal.
  for (int i = 0; i < 3000; ++i) data[i] = uint8_t(i * 7);
  // 3000 bytes make pages 0, 1 and 2, the last with 3000 - 2048 = 952 bytes. Page 5 is brought
  // back to page 2, so its offset is 2048 too.
  struct Case {
    uint32_t page, offset, bytes;
  } cases[] = {{0, 0, 1024}, {2, 2048, 952}, {5, 2048, 952}};
  for (const Case& c : cases) {
    const auto bytes = Answer(Debug_GetBuffers, DbgBytes().S32(1).S32(buffer).U32(c.page));
    DbgParse parse(bytes);
    EXPECT_EQ(parse.U32(), 1u);
    EXPECT_EQ(parse.U32(), uint32_t(buffer));
    EXPECT_EQ(parse.U32(), 3000u);
    EXPECT_EQ(parse.U32(), uint32_t(eBuffer_Format_Fixed));
    EXPECT_EQ(parse.U32(), 1u);
    EXPECT_EQ(parse.U32(), 0u);
    EXPECT_EQ(parse.U32(), c.offset) << c.page;
    ASSERT_EQ(parse.U32(), c.bytes) << c.page;
    EXPECT_EQ(parse.Bytes(c.bytes), std::vector<uint8_t>(data + c.offset, data + c.offset + c.bytes));
    EXPECT_EQ(parse.Left(), 0u);
  }
  // For an index without a buffer the reply echoes the index and puts 0xFFFFFFFF where the size
  // would be. The page is not echoed, and the next answer follows directly.
  EXPECT_EQ(Answer(Debug_GetBuffers, DbgBytes().S32(2).S32(999).U32(0).S32(-4).U32(0)),
            DbgBytes().U32(2).U32(999).U32(0xFFFFFFFF).U32(uint32_t(-4)).U32(0xFFFFFFFF).bytes());
}

TEST_F(DebugQueries, PokesStoreOnlyInsideTheStructure) {
  const int empty = MakeList(0);
  const int list = MakeList(3);
  const int grid = MakeGrid(4, 2);
  // A request holds the kind, the index, a position or column, a row, a word that is 1 for a
  // string and 0 for a number, and then the value. The positions used lie on the edges: 2 is the
  // last entry of three and 3 is past it; row 1 is the last of two and row 2 is outside.
  struct Case {
    const char* name;
    DbgBytes request;
    uint32_t stored;
  } cases[] = {
      {"string into an empty list", DbgBytes().U32(0).U32(uint32_t(empty)).U32(0).U32(0).U32(1).Str("x"), 0},
      {"number into a list", DbgBytes().U32(0).U32(uint32_t(list)).U32(2).U32(0).U32(0).F64(42), 1},
      {"past the list", DbgBytes().U32(0).U32(uint32_t(list)).U32(3).U32(0).U32(0).F64(42), 0},
      {"grid cell", DbgBytes().U32(5).U32(uint32_t(grid)).U32(3).U32(1).U32(1).Str("cell"), 1},
      {"grid row outside", DbgBytes().U32(5).U32(uint32_t(grid)).U32(3).U32(2).U32(0).F64(1), 0},
      {"unknown kind", DbgBytes().U32(9).U32(0).U32(0).U32(0).U32(0).F64(1), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Answer(Debug_PokeStructure, c.request), DbgBytes().U32(c.stored).bytes()) << c.name;
  // A refused poke must not grow the list.
  EXPECT_EQ(thelists.At(empty)->Size(), 0);
  EXPECT_EQ(thelists.At(list)->GetValue(2)->val, 42);
  EXPECT_STREQ(RValue_StringText(&Function_Data_Structures::thegrids.At(grid)->Cell(3, 1)), "cell");
}

TEST_F(DebugQueries, StacksQueuesAndPriorityQueuesPageAndTakePokesInTheirOwnOrder) {
  // Positions count in the order in which the entries are paged, so a poke to position 1 always
  // replaces the middle of the three. For the stack that order begins at the top.
  struct Case {
    const char* name;
    uint32_t kind;
    int index;
    std::vector<double> afterPoke;  // entries as paged from -1 after 9 went to position 1
    bool priorities;
  } cases[] = {
      {"stack from the top", kDbgDsStack, MakeStack(), {3, 9, 1}, false},
      {"queue from the head", kDbgDsQueue, MakeQueue(), {1, 9, 3}, false},
      {"priority by entry", kDbgDsPriority, MakePriority(), {1, 9, 3}, true},
  };
  for (const Case& c : cases) {
    const uint32_t index = uint32_t(c.index);
    EXPECT_EQ(Answer(Debug_PokeStructure, DbgBytes().U32(c.kind).U32(index).U32(1).U32(0).U32(0).F64(9)),
              DbgBytes().U32(1).bytes())
        << c.name;
    // Position 3 is one past the end. The read that follows shows that the refused poke changed
    // nothing.
    EXPECT_EQ(Answer(Debug_PokeStructure, DbgBytes().U32(c.kind).U32(index).U32(3).U32(0).U32(0).F64(9)),
              DbgBytes().U32(0).bytes())
        << c.name;
    const auto bytes = Answer(Debug_GetStructures, DbgBytes().U32(1).U32(c.kind).U32(index).S32(-1));
    DbgParse parse(bytes);
    for (int i = 0; i < 4; ++i) parse.U32();
    EXPECT_EQ(parse.U32(), 3u) << c.name;
    ASSERT_EQ(parse.U32(), 3u) << c.name;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(parse.U32(), uint32_t(VALUE_REAL)) << c.name;
      EXPECT_EQ(parse.F64(), c.afterPoke[i]) << c.name << " entry " << i;
      // A priority follows its entry as a bare real without a kind word. The poke replaced the
      // entry at position 1 and left its priority at 20.
      if (c.priorities) {
        EXPECT_EQ(parse.F64(), double(i + 1) * 10) << c.name << " priority " << i;
      }
    }
    EXPECT_EQ(parse.Left(), 0u) << c.name;
  }
}

TEST_F(DebugQueries, InstancesAnswerTheirRecordOrZero) {
  CInstance* instance = Make(misc_game::kLoner);
  instance->i_x = 12;
  instance->i_y = -3;
  const int gone = 424242;
  const auto bytes = Answer(Debug_GetInstances, DbgBytes().U32(2).U32(uint32_t(instance->i_id)).U32(gone));
  DbgParse parse(bytes);
  EXPECT_EQ(parse.U32(), 2u);
  EXPECT_EQ(parse.U32(), uint32_t(instance->i_id));
  ASSERT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.U32(), uint32_t(instance->i_id));
  EXPECT_EQ(parse.U32(), uint32_t(misc_game::kLoner));
  EXPECT_EQ(parse.F32(), 12.0f);
  EXPECT_EQ(parse.F32(), -3.0f);
  // Skip to the end of the record: 79 fixed fields, layer, sequence instance, variables.
  DbgParse record(bytes, 12);
  record.Bytes(kDbgInstanceFixedFields * 4);
  // Layer and sequence instance are tagged values of varying size. The low 28 bits of the kind
  // word tell how much follows: 8 bytes for a real, bool, reference or 64-bit integer, 4 for a
  // 32-bit integer, and nothing for other kinds.
  for (int i = 0; i < 2; ++i) {
    const uint32_t kind = record.U32();
    if ((kind & 0x0FFFFFFF) == VALUE_REAL || (kind & 0x0FFFFFFF) == VALUE_BOOL) record.F64();
    if ((kind & 0x0FFFFFFF) == VALUE_INT32) record.S32();
    if ((kind & 0x0FFFFFFF) == VALUE_REF || (kind & 0x0FFFFFFF) == VALUE_INT64) record.U64();
  }
  EXPECT_EQ(record.U32(), 0u);  // no variables of its own
  EXPECT_EQ(record.U32(), uint32_t(gone));
  EXPECT_EQ(record.U32(), 0u);
  EXPECT_EQ(record.Left(), 0u);
  // Shows that the walk over the variable-sized part never ran past the end of the reply.
  EXPECT_FALSE(record.failed);
}

TEST_F(DebugQueries, AddressesThePeerSendsBackAreCheckedAgainstLiveObjects) {
  QJObjectBase* object = NewStruct();
  RValue number;
  RValue_SetReal(&number, 5);
  object->Add(Id("hp"), number, 0);
  // Lies 64 bytes beyond the start of a live object, so no object begins there. It must be
  // answered like the null address, with its echo and a zero.
  uint64_t forged = reinterpret_cast<uintptr_t>(object) + 64;
  const auto objects = Answer(Debug_GetJSInstances,
                              DbgBytes().U32(3).U64(reinterpret_cast<uintptr_t>(object)).U64(forged).U64(0));
  DbgParse parse(objects);
  EXPECT_EQ(parse.U32(), 3u);
  EXPECT_EQ(parse.U64(), reinterpret_cast<uintptr_t>(object));
  ASSERT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.Str(), "hp");
  parse.U32();
  EXPECT_EQ(parse.F64(), 5);
  EXPECT_EQ(parse.U64(), forged);
  EXPECT_EQ(parse.U32(), 0u);
  EXPECT_EQ(parse.U64(), 0u);
  EXPECT_EQ(parse.U32(), 0u);
  EXPECT_EQ(parse.Left(), 0u);

  RValue array;
  RValue_SetUndefined(&array);
  ARRAY_MakeNewArray(&array, nullptr);
  RValue element;
  RValue_SetReal(&element, 7);
  // Storing at index 1 of a new array makes it two long, and the skipped entry 0 reads as the real
  // 0 in the reply.
  SET_RValue_Array(&array, &element, nullptr, 1);
  const uint64_t address = reinterpret_cast<uintptr_t>(array.pRefArray);
  EXPECT_EQ(Answer(Debug_GetArrays, DbgBytes().U32(2).U64(address).S32(0).U64(address + 8).S32(0)),
            DbgBytes()
                .U32(2)
                .U64(address)
                .U32(2)
                .U32(0)
                .U32(2)
                .U32(VALUE_REAL)
                .F64(0)
                .U32(VALUE_REAL)
                .F64(7)
                .U64(address + 8)
                .U32(0)
                .U32(0)
                .U32(0)
                .bytes());
  // The array has to outlive the query, which looks its address up among live arrays.
  FREE_RValue(&array);
}

TEST_F(DebugQueries, CountsThePacketCannotHoldEndAtTheLastWholeEntry) {
  // The leading count of a reply is the number of answers written, not the number asked for: a
  // million instances announced with one id present give 1. A buffer index without its page is not
  // a whole entry, so that count is 0, and a poke cut short stores nothing.
  bool whole = true;
  EXPECT_EQ(Answer(Debug_GetInstances, DbgBytes().U32(1000000).U32(5), &whole),
            DbgBytes().U32(1).U32(5).U32(0).bytes());
  EXPECT_FALSE(whole);
  EXPECT_EQ(Answer(Debug_GetBuffers, DbgBytes().S32(3).S32(1), &whole), DbgBytes().U32(0).bytes());
  EXPECT_FALSE(whole);
  EXPECT_EQ(Answer(Debug_PokeStructure, DbgBytes().U32(0).U32(0), &whole), DbgBytes().U32(0).bytes());
  EXPECT_FALSE(whole);
}

TEST_F(DebugQueries, FlexPanelNodesAnswerTheirStructOrNoObject) {
  YGNodeRef node = FLEXPANEL_Create_Node(nullptr);
  FLEXPANEL_Set_Name(node, "hud");
  YGNodeRef gone = FLEXPANEL_Create_Node(nullptr);
  // The index must be read before the node is deleted. It then stands for an index that was valid
  // once, next to 999, which was never made.
  const uint64_t goneId = uint64_t(FLEXPANEL_Get_Index(gone));
  FLEXPANEL_Delete_Node(gone, false);
  const uint64_t id = uint64_t(FLEXPANEL_Get_Index(node));
  const auto reply = Answer(Debug_GetFlexPanelNodeData, DbgBytes().U32(1).U64(id));
  DbgParse parse(reply);
  EXPECT_EQ(parse.U32(), 1u);
  EXPECT_EQ(parse.U64(), id);
  ASSERT_EQ(parse.U32(), 1u) << "a struct";
  EXPECT_GE(parse.U32(), 1u) << "its members, then those of the struct prototype";
  EXPECT_EQ(parse.Str(), "name");
  EXPECT_EQ(parse.U32() & 0x0FFFFFFF, uint32_t(VALUE_STRING));
  EXPECT_EQ(parse.Str(), "hud");
  // Deleted, never made, and beyond any index: no object.
  EXPECT_EQ(Answer(Debug_GetFlexPanelNodeData, DbgBytes().U32(3).U64(goneId).U64(999).U64(~uint64_t(0))),
            DbgBytes().U32(3).U64(goneId).U32(0).U64(999).U32(0).U64(~uint64_t(0)).U32(0).bytes());
  FLEXPANEL_Reset();
}

}  // namespace
}  // namespace debug_test
