// The collected script object: the base of structs, instances, methods,
// array holders, weak references and every other object a script can hold
// as an object value. Members live in a member map keyed by member id (or,
// for the elements object of an Array, in a flat array); every live object
// has a slot in the global slot table, which gives the collector one mark bit
// per object. Plain objects (kinds 0, 2 and 4) are recycled through per-kind
// free lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Files/Code/RValue.h"

class StructVarsMap;
class CWeakRef;
struct GCContext;

enum : int32_t {
  OBJECT_KIND_STRUCT = 0,
  OBJECT_KIND_INSTANCE = 1,
  OBJECT_KIND_ACCESSOR = 2,
  OBJECT_KIND_SCRIPTREF = 3,
  OBJECT_KIND_PROPERTY = 4,
  OBJECT_KIND_ARRAY_HOLDER = 5,
  OBJECT_KIND_WEAKREF = 6,
  OBJECT_KIND_CONTAINER = 7,
  OBJECT_KIND_BUILTIN_PROTOTYPE = 29,
  OBJECT_KIND_MAX = 30,
};

enum : uint32_t {
  OBJECT_FLAG_EXTENSIBLE = 0x01,
  OBJECT_FLAG_DISPOSED = 0x02,
  OBJECT_FLAG_CONSTRUCTOR = 0x04,
  OBJECT_FLAG_CLASS_NAMED = 0x08,
  OBJECT_FLAG_IN_MARK_QUEUE = 0x10,
  OBJECT_FLAG_IN_ROOT_SET = 0x20,
};

// Member attribute bits in the flags word of a member value.
enum : uint32_t {
  MEMBER_ENUMERABLE = 1,
  MEMBER_CONFIGURABLE = 2,
  MEMBER_WRITABLE = 4,
  MEMBER_DEFAULT = 7,
};

// Property hooks of the property model.
using GetOwnPropertyFunc = void (*)(QJObjectBase* object, RValue* result, const char* name);
using DeletePropertyFunc = void (*)(QJObjectBase* object, RValue* result, const char* name, bool strict);
using DefineOwnPropertyFunc = int (*)(QJObjectBase* object, const char* name, RValue* descriptor,
                                      bool throwFlag);

class CInstance;
// The built-in signature: getters and setters of property objects use it.
using TRoutine = void (*)(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                          RValue* arguments);

class QJObjectBase {
 public:
  // Takes no slot: subclasses (and Alloc) take one. Both arguments are
  // required so that a lone number is never taken for an object kind.
  QJObjectBase(int count, int initKind);
  QJObjectBase() : QJObjectBase(0, VALUE_UNSET) {}
  virtual ~QJObjectBase();

  QJObjectBase(const QJObjectBase&) = delete;
  QJObjectBase& operator=(const QJObjectBase&) = delete;

  // Objects live in runtime memory, zero-filled.
  static void* operator new(size_t size);
  static void operator delete(void* block);

  // Member cell of id for reading: own map, then the prototypes' maps, else a
  // new own cell. A property object found there reads through its getter.
  virtual RValue* InternalGetQJVarRef(int id);
  // Member cell of id for writing: own map only, created when absent.
  virtual RValue* InternalGetQJVarRefL(int id);
  // Collector marks: Mark4GC marks the object and queues what it refers to.
  virtual bool Mark4GC(uint32_t* bitmap, int slotCount);
  virtual bool MarkThisOnly4GC(uint32_t* bitmap, int slotCount);
  virtual void MarkOnlyChildren4GC(uint32_t* bitmap, int slotCount);
  virtual void Free(bool keepMap);
  virtual void ThreadFree(bool keepMap, GCContext* context);
  virtual void PreFree();
  virtual QJObjectBase* GetDispose();

  // A plain object of the given kind, recycled from the free list when one
  // waits there; it takes a slot and the generation for new objects.
  static QJObjectBase* Alloc(uint32_t count, int initKind, int kind, bool withFlatArray);

  void AllocVars();
  RValue* InternalGetQJVar(int id);
  RValue* InternalReadQJVar(int id) const;

  bool HasValue(const char* name) const;
  RValue* FindValue(const char* name) const;
  RValue* FindOrAllocValue(const char* name);
  void SetProperty(const char* name, bool unowned, TRoutine getter, TRoutine setter, int flags);
  void AssignVars(QJObjectBase* source, bool merge);
  bool IsExtensible() const { return (m_flags & OBJECT_FLAG_EXTENSIBLE) != 0; }

  void AddWeakReference(CWeakRef* weakRef);
  void DetachWeakReference(CWeakRef* weakRef);

  // Member writers for engine code: nothing (null) when not extensible.
  RValue* Add(const char* name, QJObjectBase* object, int flags);
  RValue* Add(const char* name, bool truth, int flags);
  RValue* Add(const char* name, int number, int flags);
  RValue* Add(const char* name, double number, int flags);
  RValue* Add(const char* name, long long number, int flags);
  RValue* Add(const char* name, const char* text, int flags);
  RValue* Add(const char* name, void* pointer, int flags);
  RValue* Add(const char* name, const RValue& value, int flags);
  RValue* AddNull(const char* name, int flags);
  RValue* AddRef(const char* name, long long reference, int flags);
  RValue* Add(int id, QJObjectBase* object, int flags);
  RValue* Add(int id, bool truth, int flags);
  RValue* Add(int id, int number, int flags);
  RValue* Add(int id, double number, int flags);
  RValue* Add(int id, long long number, int flags);
  RValue* Add(int id, const char* text, int flags);
  RValue* Add(int id, void* pointer, int flags);
  RValue* Add(int id, const RValue& value, int flags);
  RValue* AddNull(int id, int flags);
  RValue* AddRef(int id, long long reference, int flags);

  static void Free(QJObjectBase* object, bool keepMap);
  // Plain objects (kinds 0, 2 and 4) go on lists (the collector thread's
  // when null), which the main thread splices in front of its free lists.
  static void ThreadFree(QJObjectBase* object, bool keepMap, GCContext* context,
                         struct GCFreeLists* lists = nullptr);
  static void FreeVars(QJObjectBase* object, bool keepMap, GCContext* context);
  static void FreeAll();
  static void PreFree(QJObjectBase* object) { object->PreFree(); }
  static QJObjectBase* GetDispose(QJObjectBase* object) { return object->GetDispose(); }

  // Objects waiting for reuse, by kind (the collector splices its own lists in).
  static QJObjectBase* ms_pFreeList[OBJECT_KIND_MAX];
  // Collection counter: raised at the start of every collection.
  static uint32_t ms_currentCounter;

  // Objects start on a cache line (the block pools hand out 64-byte aligned
  // blocks), and every field the collector reads when it queues, marks,
  // sweeps or moves an object sits in the first line with the type pointer:
  // each of those walks touches one header line per object, not two.
  RValue* m_qjvars = nullptr;
  QJObjectBase* m_pPrototype = nullptr;
  StructVarsMap* m_qjvarsMap = nullptr;
  CWeakRef** m_pWeakRefs = nullptr;
  uint32_t m_numWeakRefs = 0;
  uint32_t m_flags = OBJECT_FLAG_EXTENSIBLE;
  uint32_t m_markCounter = 0;
  int32_t m_GCgen = 0;
  int32_t m_slot = -1;
  int32_t m_kind = OBJECT_KIND_STRUCT;
  // Read by the collector only for objects with flat members.
  uint32_t m_numVars = 0;
  uint32_t m_varsCapacity = 0;
  uint32_t m_createCounter = 0;
  int32_t m_initKind = VALUE_UNSET;
  QJObjectBase* m_pNext = nullptr;
  QJObjectBase* m_pPrev = nullptr;
  const char* m_class = nullptr;
  GetOwnPropertyFunc m_getOwnProperty = nullptr;
  DeletePropertyFunc m_deleteProperty = nullptr;
  DefineOwnPropertyFunc m_defineOwnProperty = nullptr;

 protected:
  // Takes a slot and the generation for new objects (subclass constructors).
  void TakeSlot();
  RValue* AddCell(int id);
  RValue* AddCellNamed(const char* name);
};

// Freed plain objects by kind, head and tail, waiting to be spliced in front
// of the main free lists (the collector thread fills one).
struct GCFreeLists {
  QJObjectBase* head[OBJECT_KIND_MAX] = {};
  QJObjectBase* tail[OBJECT_KIND_MAX] = {};
  void Push(QJObjectBase* object);
  // Main thread: moves every list in front of QJObjectBase::ms_pFreeList.
  void SpliceIntoMain();
};
extern GCFreeLists g_GCThreadFreeLists;

// Makes the global slot table's state observable and adjustable for the
// collector (and for tests that stand in for it).
struct QJSlotStats {
  int capacity;
  int liveCount;
  int searchStart;
  int freeRanges;
};
QJSlotStats SlotTable_Stats();
QJObjectBase* SlotTable_At(int slot);

// The member id of name, allocated on first use; an internal error when the
// name table refuses it.
int QJObject_MemberIdOfName(const char* name);

// The value of an object (kind 6, flags 0), pointing at object.
inline void RValue_SetObject(RValue* value, QJObjectBase* object) {
  value->pObj = object;
  value->flags = 0;
  value->kind = VALUE_OBJECT;
}
