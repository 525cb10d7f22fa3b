// Reading the "OBJT" chunk. Every count and offset comes from the file, so
// each one is checked against the game image before it is followed.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"

namespace {

// Sequential little-endian words from a place in the game image.
class ImageReader {
 public:
  // Stores the pointer unchecked; each read tests its own bytes, so a reader may be built on a
  // place that turns out to lie outside the image.
  explicit ImageReader(const uint8_t* at) : m_at(at) {}
  // Tests four bytes against the image before touching them and advances only on success, so a
  // failed read leaves both the position and the output as they were.
  bool Word(uint32_t& out) {
    if (!Wad_InImage(m_at, 4)) return false;
    out = ReadU32LE(m_at);
    m_at += 4;
    return true;
  }
  bool Int(int32_t& out) {
    uint32_t word;
    if (!Word(word)) return false;
    out = static_cast<int32_t>(word);
    return true;
  }
  bool Float(float& out) {
    uint32_t word;
    if (!Word(word)) return false;
    std::memcpy(&out, &word, sizeof out);
    return true;
  }
  // A stored boolean takes a whole word, and every nonzero value counts as true.
  bool Flag(bool& out) {
    uint32_t word;
    if (!Word(word)) return false;
    out = word != 0;
    return true;
  }
  // A count of words that must still fit the image after this point.
  bool Count(uint32_t& out, uint32_t wordsPerItem) {
    if (!Word(out)) return false;
    // The product is taken in 64 bits so that it can't wrap: a count of 0x40000000 one-word items
    // gives 0x100000000 bytes and fails, where 32 bits would give 0 and pass.
    return uint64_t(out) * wordsPerItem * 4 <= BytesLeft();
  }
  // The zero-length test comes first because subtracting a position outside the image would turn
  // into a huge unsigned number.
  uint64_t BytesLeft() const { return Wad_InImage(m_at, 0) ? uint64_t(g_pWADEndAddress - m_at) : 0; }
  const uint8_t* at() const { return m_at; }

 private:
  const uint8_t* m_at;
};

// The result is false in every case, so a caller can report the damage and fail in one return
// statement.
bool Damaged(const CObjectKZ* object, const char* what) {
  dbg_csol->Output("Object %d: %s lies outside the game data\n", object->m_Index, what);
  return false;
}

// Follows three levels: a list of offsets by event type, a list of record offsets for each type,
// and in each record a subtype word followed by the event itself. Events inserted before a failure
// stay with the object, and Object_Load then deletes that object.
bool LoadEvents(CObjectKZ* object, ImageReader& reader, const char* name) {
  uint32_t typeCount;
  if (!reader.Count(typeCount, 1)) return Damaged(object, "event type list");
  for (uint32_t type = 0; type < typeCount; ++type) {
    uint32_t listOffset;
    if (!reader.Word(listOffset)) return Damaged(object, "event type list");
    uint8_t* list = nullptr;
    if (!Wad_Pointer(listOffset, 4, list)) return Damaged(object, "event list");
    // A type without a list still uses up its number, so the types after it keep their meaning in
    // the event key.
    if (list == nullptr) continue;
    ImageReader events(list);
    uint32_t eventCount;
    if (!events.Count(eventCount, 1)) return Damaged(object, "event list");
    for (uint32_t i = 0; i < eventCount; ++i) {
      uint32_t recordOffset;
      if (!events.Word(recordOffset)) return Damaged(object, "event list");
      uint8_t* record = nullptr;
      // Eight bytes cover the subtype word and the first word of the event data that starts at
      // record + 4.
      if (!Wad_Pointer(recordOffset, 8, record)) return Damaged(object, "event record");
      if (record == nullptr) continue;
      const int32_t subtype = static_cast<int32_t>(ReadU32LE(record));
      char user[160];
      // A long object name is cut to fit the buffer; the text serves only as a label for the event
      // and for the message below.
      std::snprintf(user, sizeof user, "Event %u,%d of object %s", type, subtype,
                    name != nullptr ? name : "<undefined>");
      auto* event = new CEvent();
      event->m_OwnerObject = object->m_Index;
      if (!event->LoadFromChunk(record + 4, g_pWADBaseAddress, user)) {
        // The event isn't in the object's table yet, so nothing else would free it.
        delete event;
        dbg_csol->Output("Object %d: %s could not be loaded\n", object->m_Index, user);
        return false;
      }
      object->InsertOwnEvent(EventKey(static_cast<int>(type), subtype), event);
    }
  }
  return true;
}

// The reads run in the order the fields are stored, and && keeps that order and stops at the first
// failure. The point count comes before the fields that depend on the version, while the points
// themselves come after them.
bool LoadPhysics(CObjectKZ* object, ImageReader& reader) {
  int32_t shape, group;
  uint32_t pointCount;
  bool ok = reader.Flag(object->m_UsesPhysics) && reader.Flag(object->m_IsSensor) && reader.Int(shape) &&
            reader.Float(object->m_Density) && reader.Float(object->m_Restitution) && reader.Int(group) &&
            reader.Float(object->m_LinearDamping) && reader.Float(object->m_AngularDamping) &&
            reader.Word(pointCount);
  if (!ok) return Damaged(object, "physics record");
  object->m_Shape = shape;
  object->m_Group = group;
  // These three fields must be consumed when present, or the points would be read from the wrong
  // place. Older data gets fixed defaults.
  if (g_wadVersion >= 9) {
    if (!reader.Float(object->m_Friction) || !reader.Flag(object->m_Awake) ||
        !reader.Flag(object->m_Kinematic))
      return Damaged(object, "physics record");
  } else {
    object->m_Friction = 0.2f;
    object->m_Awake = true;
    object->m_Kinematic = false;
  }
  // A point is two floats, eight bytes. The upper limit keeps the count within int32_t and the
  // doubled loop bound below at 0x7FFFFFFE or less.
  if (pointCount > 0x3FFFFFFF || uint64_t(pointCount) * 8 > reader.BytesLeft())
    return Damaged(object, "shape points");
  object->m_PointCount = static_cast<int32_t>(pointCount);
  if (pointCount > 0) {
    object->m_pPhysicsPoints = static_cast<float*>(QJ_MEM_ALLOC(sizeof(float) * 2 * pointCount));
    // The results can be ignored because the whole range was checked against BytesLeft above.
    for (uint32_t i = 0; i < pointCount * 2; ++i) reader.Float(object->m_pPhysicsPoints[i]);
  }
  return true;
}

// Walks every parent chain once; a chain that comes back to an object it is
// still walking is a cycle.
bool FindParentCycle(CObjectKZ*& inCycle) {
  enum State { kWalking = 1, kDone = 2 };
  std::unordered_map<const CObjectKZ*, int> state;
  bool found = false;
  g_ObjectHash->ForEach([&](int, CObjectKZ* start) {
    if (found) return;
    std::vector<CObjectKZ*> path;
    for (CObjectKZ* object = start; object != nullptr; object = object->m_pParent) {
      // An object seen for the first time gets a zero state, which is neither walking nor done.
      int& s = state[object];
      // The chain has joined one already walked to its end without a cycle, so the rest needs no
      // second walk.
      if (s == kDone) break;
      // Finished chains are marked done, so a walking object belongs to this very chain. With 3 ->
      // 5 -> 3, the walk marks 3 and 5, meets 3 again and reports it.
      if (s == kWalking) {
        found = true;
        inCycle = object;
        return;
      }
      s = kWalking;
      path.push_back(object);
    }
    for (CObjectKZ* object : path) state[object] = kDone;
  });
  return found;
}

}  // namespace

// Reads the fixed fields, the physics record and the events in stored order. The parent stays a
// bare index here, since an object with a higher index may not be loaded yet; PatchParents
// resolves it later.
bool CObjectKZ::LoadFromChunk(const uint8_t* record, uint8_t*) {
  Clear();
  ImageReader reader(record);
  uint32_t nameOffset;
  bool visible, managed, solid, persistent;
  bool ok = reader.Word(nameOffset) && reader.Int(m_SpriteIndex) && reader.Flag(visible) &&
            reader.Flag(managed) && reader.Flag(solid) && reader.Int(m_Depth) && reader.Flag(persistent) &&
            reader.Int(m_ParentIndex) && reader.Int(m_MaskIndex);
  if (!ok) return Damaged(this, "object record");
  m_Flags &= ~(OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_PERSISTENT | OBJECT_MANAGED);
  if (solid) m_Flags |= OBJECT_SOLID;
  if (visible) m_Flags |= OBJECT_VISIBLE;
  if (persistent) m_Flags |= OBJECT_PERSISTENT;
  if (managed) {
    m_Flags |= OBJECT_MANAGED;
    g_AnyManagedObject = true;
  }
  // The physics record sits between the fixed fields and the events, so the reader must pass
  // through it to reach the event list. Data before version 6 goes straight on to the events.
  if (g_wadVersion >= 6 && !LoadPhysics(this, reader)) return false;
  const char* name = nullptr;
  // The text is needed here only for event labels; Object_Load looks it up again and sets it on
  // the object.
  if (!Wad_Text(nameOffset, name)) return Damaged(this, "name");
  return LoadEvents(this, reader, name);
}

// Needs every object in the table already. Links come first, then the cycle check, and only a
// table free of cycles goes on to have events copied and widened.
bool PatchParents() {
  if (g_ObjectHash == nullptr) return true;
  g_ObjectHash->ForEach([](int, CObjectKZ* object) {
    const int parentIndex = object->m_ParentIndex;
    // An index outside this range, or one with no object behind it, leaves the object without a
    // parent link.
    if (parentIndex < 0 || parentIndex > 99999) return;
    CObjectKZ* parent = Object_Data(parentIndex);
    if (parent == nullptr) return;
    object->m_pParent = parent;
    parent->m_pChildren->Insert(object->m_Index, object);
  });
  CObjectKZ* inCycle = nullptr;
  if (FindParentCycle(inCycle)) {
    dbg_csol->Output("Object %d (%s) is its own ancestor: the object data has a parent cycle\n",
                     inCycle->m_Index, inCycle->m_pName != nullptr ? inCycle->m_pName : "<undefined>");
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  g_ObjectHash->ForEach([](int, CObjectKZ* object) { object->CopyParentEvents(); });
  // A separate pass, so that every object has finished copying inherited events before the first
  // one is widened.
  g_ObjectHash->ForEach([](int, CObjectKZ* object) { object->ExpandCollisionEvents(); });
  const long micros = static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
          .count());
  rel_csol->Output("Collision Event time(microsecs)=%ld\n", micros);
  return true;
}

bool Object_Load(uint8_t* chunk, uint32_t size, uint8_t*) {
  if (g_ObjectHash == nullptr) g_ObjectHash = new Hash<CObjectKZ>(512);
  uint32_t count;
  // The count word and its offsets must fit together: 12 bytes hold three words, so at most two
  // objects. Adding in 64 bits keeps 0xFFFFFFFF + 1 from becoming 0.
  if (!Chunk_Word(chunk, size, 0, count) || uint64_t(count) + 1 > uint64_t(size) / 4 || count > 0x7FFFFFFE) {
    dbg_csol->Output("Object chunk: the object count runs past the chunk\n");
    return false;
  }
  // Empty slots are counted too, so the dummy object added at the end gets the first index after
  // the file's own: with a count of 10 it becomes object 10.
  g_ObjectNumber = static_cast<int>(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    uint8_t* record = nullptr;
    const char* name = nullptr;
    bool ok = Wad_Pointer(offset, 4, record);
    if (ok && record == nullptr) continue;
    auto* object = new CObjectKZ(static_cast<int>(i));
    // The order matters: the record is read again for its name offset only after LoadFromChunk has
    // accepted it.
    ok = ok && object->LoadFromChunk(record, g_pWADBaseAddress) && Wad_Text(ReadU32LE(record), name);
    if (!ok) {
      dbg_csol->Output("Object chunk: object %u is damaged\n", i);
      // This object never reached the table, so the teardown on the next line wouldn't free it.
      delete object;
      FINALIZE_Object_Main();
      g_ObjectHash = new Hash<CObjectKZ>(512);
      return false;
    }
    object->SetName(name);
    g_ObjectHash->Insert(static_cast<int>(i), object);
    Object_ForgetNameIndex();
  }
  if (!PatchParents()) {
    FINALIZE_Object_Main();
    g_ObjectHash = new Hash<CObjectKZ>(512);
    return false;
  }
  // Added after PatchParents, so the dummy takes no part in linking or event copying.
  CreateDummyObject();
  return true;
}
