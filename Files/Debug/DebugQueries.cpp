/*
 * Answers the debugger's requests to look into live objects, arrays, instances, data structures,
 * buffers and pictures, and to overwrite one data-structure entry. Each list query hands
 * AnswerEach a lambda that reads one record and appends one answer; the count ahead of the answers
 * is filled in last. Object and array addresses are looked up in a set of live ones, built at the
 * start of the request, before they are followed. The page and poke functions count positions the
 * same way, from the top of a stack and from the head of a queue.
 */
#include "Files/Debug/DebugQueries.h"

#include <string>
#include <unordered_set>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/GCArrayThing.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/SlotTable.h"
#include "Files/DataStructures/DsGrid.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsPriority.h"
#include "Files/DataStructures/DsQueue.h"
#include "Files/DataStructures/DsStack.h"
#include "Files/Debug/DebugState.h"
#include "Files/Debug/DebugValues.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Instance.h"
#include "Files/Surface/Surface.h"
#include "Files/UILayer/FlexPanelStruct.h"

namespace {

// Goes where the size belongs (the width for a grid) when an index names nothing; no further words
// follow for that entry.
constexpr uint32_t kMissing = 0xFFFFFFFFu;
constexpr uint32_t kPokeString = 1;
// The one texture format WriteTexture sends, as the reply counts four bytes a pixel.
constexpr int kRgbaFormat = 6;

// Every live script object, for checking addresses the peer sends back.
std::unordered_set<const void*> LiveObjects() {
  // The set goes stale as soon as an object is made or freed, so it is built for each request and
  // not kept.
  std::unordered_set<const void*> live;
  for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
    const QJObjectBase* object = g_slotObjects.at(slot);
    if (object != nullptr) live.insert(object);
  }
  return live;
}

// The array record of every live array holder.
std::unordered_set<const void*> LiveArrays() {
  std::unordered_set<const void*> live;
  for (int slot = 0; slot < g_slotObjects.capacity(); ++slot) {
    const QJObjectBase* object = g_slotObjects.at(slot);
    // The kind must be tested before the cast below, which checks nothing itself.
    if (object == nullptr || object->m_kind != OBJECT_KIND_ARRAY_HOLDER) continue;
    const auto* holder = static_cast<const GCArrayThing*>(object);
    if (holder->m_pArray != nullptr) live.insert(holder->m_pArray);
  }
  return live;
}

// Reads u32 n; false (nothing written) when the request ends first.
bool ReadCount(DbgReader& in, uint32_t& count) { return in.U32(count); }

// A list request: a count, then that many records. The answer is the count
// of records answered, then each answer; a request that ends inside a record
// stops the list there and the call says so. `answer` reads its record whole
// before it writes anything. The buffer and texture requests send their count
// signed: a negative one asks for nothing.
template <bool kSignedCount = false, typename Answer>
bool AnswerEach(DbgReader& in, DbgWriter& out, Answer answer) {
  uint32_t count = 0;
  if (!ReadCount(in, count)) {
    out.U32(0);
    return false;
  }
  // A signed count of -1 arrives as 0xFFFFFFFF and becomes 0 here. An unsigned count that is too
  // large ends the loop at the first record the request cannot supply.
  if (kSignedCount && static_cast<int32_t>(count) < 0) count = 0;
  // The number of answers is known only after the loop, so its word is reserved here and patched
  // later. With a count of 3 and a request cut inside the third record, two answers stay, the
  // count says 2 and the result is false.
  const size_t countAt = out.Placeholder();
  uint32_t written = 0;
  bool whole = true;
  for (uint32_t i = 0; i < count; ++i) {
    if (!answer()) {
      whole = false;
      break;
    }
    ++written;
  }
  out.Patch(countAt, written);
  return whole;
}

// An object list (commands 8 and 22): u64 handles, each with the object's
// members or u32 0.
template <typename Resolve>
bool WriteObjects(DbgReader& in, DbgWriter& out, Resolve resolve) {
  return AnswerEach(in, out, [&] {
    uint64_t handle = 0;
    if (!in.U64(handle)) {
      return false;
    }
    // The handle is echoed even when nothing resolves, so the peer can match the answer to its
    // question.
    out.U64(handle);
    QJObjectBase* object = resolve(handle);
    if (object != nullptr && object->m_kind < OBJECT_KIND_MAX) {
      out.U32(1);
      VM::GetObjectBaseVariables(out, object, true);
    } else {
      out.U32(0);
    }
    return true;
  });
}

// Size and count words of the paged kinds; answers the first entry and the
// count of entries that follow.
int SizeAndCount(DbgWriter& out, int size, int& start) {
  // A negative start asks for the whole structure, which goes out only if it fits one page: size
  // 50 sends 50 entries, size 51 sends the size and a count of 0, and the peer must then ask by
  // start. A start of 100 in a size of 120 sends the last 20. A negative start is also set to 0
  // for the caller, which indexes with it.
  out.U32(static_cast<uint32_t>(size));
  int count = 0;
  if (start < 0) {
    start = 0;
    count = size <= kDbgDsPage ? size : 0;
  } else {
    count = size - start < kDbgDsPage ? size - start : kDbgDsPage;
  }
  out.U32(static_cast<uint32_t>(count));
  return count;
}

void ListPage(DbgWriter& out, int index, int start) {
  const CDS_List* list = thelists.At(index);
  if (list == nullptr) {
    out.U32(kMissing);
    return;
  }
  const int count = SizeAndCount(out, list->Size(), start);
  for (int i = 0; i < count; ++i) VM::WriteRValueToBuffer(list->GetValue(start + i), out);
}

void StackPage(DbgWriter& out, int index, int start) {
  const CDS_Stack* stack = Function_Data_Structures::thestacks.At(index);
  if (stack == nullptr) {
    out.U32(kMissing);
    return;
  }
  const int count = SizeAndCount(out, stack->Size(), start);
  // Slot Size() - 1 is the top, so the page runs downwards: with 10 entries and a start of 2 it
  // sends slots 7, 6, 5 and so on.
  for (int i = 0; i < count; ++i) VM::WriteRValueToBuffer(&stack->SlotAt(stack->Size() - 1 - start - i), out);
}

void QueuePage(DbgWriter& out, int index, int start) {
  const CDS_Queue* queue = Function_Data_Structures::thequeues.At(index);
  if (queue == nullptr) {
    out.U32(kMissing);
    return;
  }
  const int count = SizeAndCount(out, queue->Size(), start);
  // The queue's first entry lies at HeadIndex(), which need not be slot 0, so the page is offset
  // by it.
  for (int i = 0; i < count; ++i)
    VM::WriteRValueToBuffer(&queue->SlotAt(queue->HeadIndex() + start + i), out);
}

void PriorityPage(DbgWriter& out, int index, int start) {
  const CDS_Priority* priority = Function_Data_Structures::theprio.At(index);
  if (priority == nullptr) {
    out.U32(kMissing);
    return;
  }
  const int count = SizeAndCount(out, priority->Size(), start);
  for (int i = 0; i < count; ++i) {
    VM::WriteRValueToBuffer(&priority->ValueAt(start + i), out);
    const RValue& key = priority->PriorityAt(start + i);
    // The priority is a plain f64 after the value. Kinds other than real and bool go as 0.0, which
    // keeps the entry's layout fixed.
    out.F64(key.Kind() == VALUE_REAL || key.Kind() == VALUE_BOOL ? key.val : 0.0);
  }
}

void MapPage(DbgWriter& out, int index, int start) {
  // Held until the page is written, because the walk keeps a pointer into the map from one step to
  // the next.
  DS_AutoMutex lock;
  const CDS_Map* map = themaps.At(index);
  if (map == nullptr) {
    out.U32(kMissing);
    return;
  }
  // SizeAndCount turns a negative start into 0, so the peer's own number is kept for the error
  // line.
  const int requested = start;
  const int count = SizeAndCount(out, map->Size(), start);
  MapStore* entry = map->FindFirst();
  // Entries are reached by stepping from key to key, so the ones before the page are walked over
  // first.
  for (int i = 0; i < start && entry != nullptr; ++i) entry = map->FindNext(&entry->m_key);
  int written = 0;
  for (; written < count && entry != nullptr; ++written, entry = map->FindNext(&entry->m_key)) {
    VM::WriteRValueToBuffer(&entry->m_key, out);
    VM::WriteRValueToBuffer(&entry->m_value, out);
  }
  if (written < count) {
    dbg_csol->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", map->Size(), requested, count);
    // The entries promised but missing go as undefined values, keeping the
    // reply readable.
    for (; written < count; ++written) {
      // An undefined value is its kind word alone, so two words stand for one key and its value.
      out.U32(VALUE_UNDEFINED);
      out.U32(VALUE_UNDEFINED);
    }
  }
}

void GridPage(DbgWriter& out, int index, int start) {
  const CDS_Grid* grid = Function_Data_Structures::thegrids.At(index);
  if (grid == nullptr) {
    out.U32(kMissing);
    return;
  }
  const int width = grid->Width();
  const int height = grid->Height();
  out.U32(static_cast<uint32_t>(width));
  out.U32(static_cast<uint32_t>(height));
  int first = 0;
  int columns = 0;
  if (start < 0) {
    // A negative start sends the whole grid if it has at most kDbgGridCells cells: 20 by 20 goes
    // whole, while 21 by 20 makes 420 and sends 0 columns. The product is taken in 64 bits because
    // two large sides could overflow an int.
    columns = static_cast<int64_t>(width) * height <= kDbgGridCells ? width : 0;
  } else if (start < width) {
    // A start inside the width asks for that single column; one at or past the width leaves the
    // count at 0.
    first = start;
    columns = 1;
  }
  out.U32(static_cast<uint32_t>(columns));
  for (int x = first; x < first + columns; ++x) {
    if (!grid->HasCells()) continue;
    for (int y = 0; y < height; ++y) VM::WriteRValueToBuffer(&grid->Cell(x, y), out);
  }
}

bool PokeList(int index, int position, const RValue* value) {
  CDS_List* list = thelists.At(index);
  if (list == nullptr || position < 0 || position >= list->Size()) return false;
  list->Set(position, value);
  return true;
}

bool PokeGrid(int index, int column, int row, const RValue* value) {
  CDS_Grid* grid = Function_Data_Structures::thegrids.At(index);
  if (grid == nullptr || column < 0 || row < 0 || column >= grid->Width() || row >= grid->Height())
    return false;
  grid->Set(column, row, value);
  return true;
}

bool PokeStack(int index, int position, const RValue* value) {
  CDS_Stack* stack = Function_Data_Structures::thestacks.At(index);
  return stack != nullptr && stack->ReplaceFromTop(position, value);
}

bool PokeQueue(int index, int position, const RValue* value) {
  CDS_Queue* queue = Function_Data_Structures::thequeues.At(index);
  return queue != nullptr && queue->ReplaceFromHead(position, value);
}

bool PokePriority(int index, int position, const RValue* value) {
  CDS_Priority* priority = Function_Data_Structures::theprio.At(index);
  // A poke carries no priority, so only the value of the entry is replaced.
  return priority != nullptr && priority->ReplaceValueAt(position, value);
}

bool PokeMap(int index, int position, const RValue* value) {
  DS_AutoMutex lock;
  CDS_Map* map = themaps.At(index);
  if (map == nullptr || position < 0 || position >= map->Size()) return false;
  MapStore* entry = map->FindFirst();
  // The same walk as in MapPage, so a position counts entries in the order the debugger was shown
  // them.
  for (int i = 0; i < position && entry != nullptr; ++i) entry = map->FindNext(&entry->m_key);
  if (entry == nullptr) return false;
  // Set gets the address of this local and not that of the key inside the entry it is about to
  // change.
  RValue key = entry->m_key;
  map->Set(&key, value);
  return true;
}

void WritePixels(DbgWriter& out, int texture, int surface, Texture* object, int width, int height,
                 bool asSurface) {
  // Drawing that is still batched has to reach the picture before its pixels are read back.
  Graphics::Flush();
  uint8_t* pixels = asSurface ? Graphics::Surface_GrabRect(object, 0, 0, width, height)
                              : Graphics::Texture_GrabRect(object, 0, 0, width, height);
  if (pixels == nullptr) {
    out.S32(-1);
    return;
  }
  out.S32(texture);
  out.S32(surface);
  out.U32(static_cast<uint32_t>(width));
  out.U32(static_cast<uint32_t>(height));
  // Four bytes a pixel: 64 by 32 makes 8192.
  const uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u;
  out.U32(bytes);
  out.Bytes(pixels, bytes);
  // The grab hands its block over to this function, which frees it once the writer has taken the
  // bytes.
  QJ_MEM_FREE(pixels);
}

void WriteSurface(DbgWriter& out, int id) {
  const RSurface* surface = GR_Surface_Get(id);
  const TextureTableEntry* entry = surface != nullptr ? GR_Texture_Get_NoLoad(surface->texture) : nullptr;
  // The order of the tests matters: a missing surface leaves entry null, so the surface's width
  // and height are read only when there is one.
  if (!g_GraphicsInitialised || entry == nullptr || entry->texture == nullptr || surface->width <= 0 ||
      surface->height <= 0) {
    out.S32(-1);
    return;
  }
  WritePixels(out, surface->texture, id, entry->texture, surface->width, surface->height, true);
}

void WriteTexture(DbgWriter& out, int id) {
  const TextureTableEntry* entry = GR_Texture_Get_NoLoad(id);
  if (!g_GraphicsInitialised || entry == nullptr || entry->texture == nullptr ||
      GR_Texture_Get_Format(id) != kRgbaFormat || entry->width <= 0 || entry->height <= 0) {
    out.S32(-1);
    return;
  }
  WritePixels(out, id, -1, entry->texture, entry->width, entry->height, false);
}

}  // namespace

bool Debug_GetInstances(DbgReader& in, DbgWriter& out) {
  return AnswerEach(in, out, [&] {
    uint32_t id = 0;
    if (!in.U32(id)) {
      return false;
    }
    out.U32(id);
    // An id with the top bit set is negative as an instance id and is answered as not found
    // without a search.
    CInstance* instance = static_cast<int32_t>(id) >= 0 ? CInstance::Find(static_cast<int32_t>(id)) : nullptr;
    if (instance != nullptr) {
      out.U32(1);
      VM::WriteInstanceBuiltInVariables(out, instance);
    } else {
      out.U32(0);
    }
    return true;
  });
}

bool Debug_GetJSInstances(DbgReader& in, DbgWriter& out) {
  const std::unordered_set<const void*> live = LiveObjects();
  return WriteObjects(in, out, [&](uint64_t address) -> QJObjectBase* {
    // The cast only makes a pointer to compare. WriteObjects follows it after the set has
    // confirmed it.
    auto* object = reinterpret_cast<QJObjectBase*>(static_cast<uintptr_t>(address));
    return live.count(object) != 0 ? object : nullptr;
  });
}

bool Debug_GetFlexPanelNodeData(DbgReader& in, DbgWriter& out) {
  // Each node's struct is made for the reply and held until the next one.
  RValue held;
  RValue_SetUndefined(&held);
  const bool whole = WriteObjects(in, out, [&](uint64_t id) -> QJObjectBase* {
    // The previous struct is let go and the holder reset first, so a lookup that yields nothing
    // answers 0 and not the previous node's members.
    FREE_RValue(&held);
    RValue_SetUndefined(&held);
    // Handles travel as 64 bits but node ids are 32: without this test 0x100000005 would be cut
    // down to node 5.
    if (id > uint64_t(INT32_MAX)) return nullptr;
    FLEXPANEL_GetStructForNodeId(int32_t(id), &held);
    return held.Kind() == VALUE_OBJECT ? held.pObj : nullptr;
  });
  // Frees the struct of the last node, also when the request ended early.
  FREE_RValue(&held);
  return whole;
}

bool Debug_GetArrays(DbgReader& in, DbgWriter& out) {
  const std::unordered_set<const void*> live = LiveArrays();
  return AnswerEach(in, out, [&] {
    uint64_t address = 0;
    int32_t unused = 0;
    if (!in.U64(address) || !in.S32(unused)) {
      return false;
    }
    out.U64(address);
    const auto* array = reinterpret_cast<const RefDynamicArrayOfRValue*>(static_cast<uintptr_t>(address));
    // An address that names no live array answers as an empty one.
    const bool known = live.count(array) != 0 && array->m_Array != nullptr;
    const int length = known ? array->m_length : 0;
    // Three words precede the values: the length, 0, and the length again. An array of 3 gives 3,
    // 0, 3 and then all three values, as arrays are not paged.
    out.U32(static_cast<uint32_t>(length));
    out.U32(0);
    out.U32(static_cast<uint32_t>(length));
    for (int k = 0; k < length; ++k) VM::WriteRValueToBuffer(&array->m_Array[k], out);
    return true;
  });
}

bool Debug_GetStructures(DbgReader& in, DbgWriter& out) {
  return AnswerEach(in, out, [&] {
    uint32_t kind = 0;
    uint32_t index = 0;
    int32_t start = 0;
    if (!in.U32(kind) || !in.U32(index) || !in.S32(start)) {
      return false;
    }
    out.U32(kind);
    out.U32(index);
    // A negative start is echoed as 0, but the page function still gets the negative number, which
    // asks it for the whole structure.
    out.U32(start < 0 ? 0u : static_cast<uint32_t>(start));
    const int slot = static_cast<int32_t>(index);
    switch (kind) {
      case kDbgDsList:
        ListPage(out, slot, start);
        break;
      case kDbgDsMap:
        MapPage(out, slot, start);
        break;
      case kDbgDsStack:
        StackPage(out, slot, start);
        break;
      case kDbgDsQueue:
        QueuePage(out, slot, start);
        break;
      case kDbgDsPriority:
        PriorityPage(out, slot, start);
        break;
      case kDbgDsGrid:
        GridPage(out, slot, start);
        break;
      // An unknown kind is answered with the three echoed words alone, and the list goes on.
      default:
        break;
    }
    return true;
  });
}

bool Debug_PokeStructure(DbgReader& in, DbgWriter& out) {
  uint32_t kind = 0;
  uint32_t index = 0;
  uint32_t position = 0;
  uint32_t row = 0;
  uint32_t type = 0;
  // The row is part of the record for every kind, though only a grid uses it.
  if (!in.U32(kind) || !in.U32(index) || !in.U32(position) || !in.U32(row) || !in.U32(type)) {
    out.U32(0);
    return false;
  }
  RValue value{};
  if (type == kPokeString) {
    std::string text;
    if (!ReadString(in, text)) {
      out.U32(0);
      return false;
    }
    QJCreateString(&value, text.c_str());
  } else {
    double number = 0;
    if (!in.F64(number)) {
      out.U32(0);
      return false;
    }
    RValue_SetReal(&value, number);
  }
  const int slot = static_cast<int32_t>(index);
  const int at = static_cast<int32_t>(position);
  bool stored = false;
  switch (kind) {
    case kDbgDsList:
      stored = PokeList(slot, at, &value);
      break;
    case kDbgDsMap:
      stored = PokeMap(slot, at, &value);
      break;
    case kDbgDsStack:
      stored = PokeStack(slot, at, &value);
      break;
    case kDbgDsQueue:
      stored = PokeQueue(slot, at, &value);
      break;
    case kDbgDsPriority:
      stored = PokePriority(slot, at, &value);
      break;
    case kDbgDsGrid:
      stored = PokeGrid(slot, at, static_cast<int32_t>(row), &value);
      break;
    default:
      break;
  }
  // Reached with or without a successful store. The early returns above come before anything was
  // created in the value.
  FREE_RValue(&value);
  // A refused poke answers 0 but still returns true, since false is kept for a request that is cut
  // short.
  out.U32(stored ? 1 : 0);
  return true;
}

bool Debug_GetBuffers(DbgReader& in, DbgWriter& out) {
  return AnswerEach<true>(in, out, [&] {
    int32_t index = 0;
    uint32_t page = 0;
    if (!in.S32(index) || !in.U32(page)) {
      return false;
    }
    out.U32(static_cast<uint32_t>(index));
    const IBuffer* buffer = GetIBuffer(index);
    if (buffer == nullptr) {
      out.U32(kMissing);
      return true;
    }
    const int64_t size = buffer->Size();
    // Multiplied in 64 bits: page 4194304 gives 4294967296, which would wrap to 0 in 32.
    int64_t offset = static_cast<int64_t>(page) * kDbgBufferPage;
    // A page past the end is moved back to the last one: with size 2500, page 9 becomes offset
    // 2499 / 1024 * 1024 = 2048 and sends 452 bytes. An empty buffer gives offset 0 and no bytes.
    // The offset in the reply tells the peer which page it got.
    if (offset >= size) offset = size > 0 ? (size - 1) / kDbgBufferPage * kDbgBufferPage : 0;
    int64_t bytes = size - offset < kDbgBufferPage ? size - offset : kDbgBufferPage;
    if (bytes < 0 || buffer->Data() == nullptr) bytes = 0;
    out.U32(static_cast<uint32_t>(size));
    out.U32(static_cast<uint32_t>(buffer->Type()));
    out.U32(static_cast<uint32_t>(buffer->Alignment()));
    out.U32(static_cast<uint32_t>(buffer->Position()));
    out.U32(static_cast<uint32_t>(offset));
    out.U32(static_cast<uint32_t>(bytes));
    if (bytes > 0) out.Bytes(buffer->Data() + offset, static_cast<size_t>(bytes));
    return true;
  });
}

bool Debug_GetTextures(DbgReader& in, DbgWriter& out) {
  return AnswerEach<true>(in, out, [&] {
    uint32_t id = 0;
    uint32_t what = 0;
    if (!in.U32(id) || !in.U32(what)) {
      return false;
    }
    // A second word of 0 asks for a surface, any other for a texture. When pixels are sent, both
    // share one layout, in which a texture has -1 as its surface.
    if (what == 0) {
      WriteSurface(out, static_cast<int32_t>(id));
    } else {
      WriteTexture(out, static_cast<int32_t>(id));
    }
    return true;
  });
}
