// With-statements of interpreted code: the block between a push-environment
// and its pop-environment runs once for each instance the target names (or
// once for a struct), with self that instance and other the self that ran
// the statement. The record on the stack always takes 32 bytes, whatever
// the number of targets, so that what the words push inside the block sits
// at a place the verifier knows. Instances come through the instance world,
// the same lists the event module's with-iteration walks.
#include "Files/Code/VMWith.h"

#include <cstring>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMInstructions.h"
#include "Files/Code/VMOperands.h"
#include "Files/Code/VMVariables.h"
#include "Files/Variable/InstanceAccess.h"
#include "Files/Variable/VariableAccess.h"

namespace {

enum : int32_t { kStateDone = 0, kStateOneMore = 1, kStateArray = -1 };
constexpr uint32_t kLeaveEarly = 0xF0;
constexpr uint32_t kStructForm = 1u << 23;
constexpr int32_t kPushImmediateSlot = 4;

struct WithRecord {
  int32_t state;
  int32_t cursor;
  QJObjectBase* next;  // the second target, or the array (a null, then the targets)
  CInstance* savedOther;
  CInstance* savedSelf;
};
static_assert(sizeof(WithRecord) == kVMWithRecordSize);

bool Live(InstanceWorld* world, QJObjectBase* instance) {
  return instance != nullptr && (world->Flags(instance) & INSTANCE_SKIP_IN_WALKS) == 0;
}

struct Gathered {
  InstanceWorld* world;
  int object;
  std::vector<QJObjectBase*> list;
};

bool TakeLive(QJObjectBase* instance, void* context) {
  auto* gathered = static_cast<Gathered*>(context);
  if (!Live(gathered->world, instance)) return true;
  for (QJObjectBase* known : gathered->list)
    if (known == instance) return true;
  gathered->list.push_back(instance);
  return true;
}

bool TakeBelonging(QJObjectBase* instance, void* context) {
  auto* gathered = static_cast<Gathered*>(context);
  if (!gathered->world->ObjectIsOrDescends(gathered->world->ObjectIndex(instance), gathered->object))
    return true;
  return TakeLive(instance, context);
}

// The targets of an instance or object number (and -3), in visiting order
// of the lists.
std::vector<QJObjectBase*> Targets(int32_t target) {
  InstanceWorld* world = Instance_World();
  Gathered gathered{world, target, {}};
  if (target == OWNER_ALL) {
    world->ForEachInRoom(TakeLive, &gathered);
  } else if (target >= OWNER_FIRST_INSTANCE_ID) {
    QJObjectBase* found = world->FindById(target);
    if (Live(world, found)) gathered.list.push_back(found);
  } else if (target >= 0) {
    world->ForEachOfObject(target, TakeLive, &gathered);
    world->ForEachChanged(TakeBelonging, &gathered);
    world->ForEachActivating(TakeBelonging, &gathered);
  }
  return std::move(gathered.list);
}

void Jump(VMExec* exec, uint32_t word) {
  const int64_t target = VM_BranchTarget(word, exec->curOffs);
  exec->offs = int32_t(target);
}

// What the verifier decided for this instruction (the words in memory may
// hold a breakpoint by now): whether it took a value below the target.
bool TakesValue(const VMExec* exec) {
  const VMStackShapes* shapes = exec->pBuffer->m_pShapes;
  const int32_t number = exec->pJumpBuffer[exec->curOffs / 4];
  const int32_t belowTarget = shapes->nodes[shapes->entry[number]].parent;
  return shapes->nodes[shapes->exit[number]].parent != belowTarget;
}

// Records sit on the stack at any 4-byte boundary: they are copied in and out.
WithRecord RecordAt(const uint8_t* sp) { return VM_Read<WithRecord>(sp); }

// Sets the record up for the targets; false when there is none.
bool Enter(VMExec* exec, WithRecord* record, const std::vector<QJObjectBase*>& targets) {
  if (targets.empty()) return false;
  if (targets.size() <= 2) {
    exec->pSelf = AsInstance(targets[0]);
    if (targets.size() == 2) {
      record->state = kStateOneMore;
      record->next = targets[1];
    }
    return true;
  }
  const size_t count = targets.size();
  auto** array = static_cast<QJObjectBase**>(
      MemoryManager::Alloc((count + 1) * sizeof(QJObjectBase*), __FILE__, __LINE__, true));
  array[0] = nullptr;
  std::memcpy(static_cast<void*>(array + 1), targets.data(), count * sizeof(QJObjectBase*));
  record->state = kStateArray;
  record->cursor = int32_t(count);
  record->next = reinterpret_cast<QJObjectBase*>(array);
  exec->pSelf = AsInstance(array[count]);
  return true;
}

uint8_t* Leave(VMExec* exec, uint8_t* sp) {
  const WithRecord record = RecordAt(sp);
  VM_ReleaseWithRecord(sp);
  exec->pSelf = record.savedSelf;
  exec->pOther = record.savedOther;
  return sp + kVMWithRecordSize;
}

// The int target the words give, or the one a value on the stack names.
int32_t TargetOfValue(VMExec* exec, const RValue& value, QJObjectBase*& structTarget) {
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
      return INT32_RValue(&value);
    case VALUE_UNDEFINED:
      return OWNER_NOONE;
    case VALUE_OBJECT:
      structTarget = value.pObj;
      return OWNER_NOONE;
    default:
      VM_Error(exec, "invalid with reference");
      return OWNER_NOONE;
  }
}

}  // namespace

bool VM_WithTakesValue(const uint8_t* code, const int32_t* index, int32_t at) {
  if (at < 4 || index[(at - 4) / 4] < 0) return false;
  uint32_t previous;
  std::memcpy(&previous, code + at - 4, 4);
  if ((previous & 0xFFFFu) != uint16_t(VM_SCOPE_STACK)) return false;
  if ((previous & 0x40000000u) != 0) return false;
  const uint32_t slot = VM_Slot(previous);
  return slot == uint32_t(kPushImmediateSlot) || (slot == VM_OP_PUSH && VM_Type1(previous) == 15);
}

void VM_ReleaseWithRecord(uint8_t* at) {
  WithRecord record = RecordAt(at);
  if (record.state == kStateArray && record.next != nullptr) MemoryManager::Free(record.next);
  record.state = kStateDone;
  record.next = nullptr;
  VM_Write(at, record);
}

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, uint8_t*, VMExec* exec) {
  CInstance* self = exec->pSelf;
  CInstance* other = exec->pOther;
  QJObjectBase* structTarget = nullptr;
  int32_t target = OWNER_NOONE;
  if ((word & kStructForm) != 0) {
    const auto value = VM_Read<RValue>(sp);
    if (value.Kind() == VALUE_OBJECT) {
      structTarget = value.pObj;
    } else {
      VM_ReleaseEntry(sp, VM_TYPE_VARIABLE);
      VM_Error(exec, "FOo");
    }
    sp += 16;
  } else {
    target = VM_Read<int32_t>(sp);
    sp += 4;
    if (TakesValue(exec)) {
      target = TargetOfValue(exec, VM_Read<RValue>(sp), structTarget);
      VM_ReleaseEntry(sp, VM_TYPE_VARIABLE);
      sp += 16;
    }
  }
  sp -= kVMWithRecordSize;
  WithRecord record{kStateDone, 0, nullptr, other, self};
  exec->pOther = self;
  bool any = true;
  if (structTarget != nullptr) {
    exec->pSelf = AsInstance(structTarget);
  } else if (target == OWNER_SELF || target == VM_SCOPE_BUILTIN) {
    exec->pSelf = self;
  } else if (target == OWNER_OTHER) {
    exec->pSelf = other;
  } else if (target == OWNER_GLOBAL || target == VM_SCOPE_LOCAL) {
    VM_Error(exec, target == OWNER_GLOBAL ? "Cannot use global in with statement"
                                          : "Cannot use local in with statement");
    any = false;
  } else if (target == OWNER_ALL || target >= 0) {
    any = Enter(exec, &record, Targets(target));
  } else {
    any = false;
  }
  VM_Write(sp, record);
  if (!any) {
    exec->pSelf = self;
    exec->pOther = other;
    if (!exec->errorEnded) Jump(exec, word);
  }
  return sp;
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, uint8_t*, VMExec* exec) {
  WithRecord record = RecordAt(sp);
  if (((word >> 16) & 0xFFu) == kLeaveEarly) return Leave(exec, sp);
  if (record.state == kStateArray) {
    auto** array = reinterpret_cast<QJObjectBase**>(record.next);
    QJObjectBase* next = record.cursor > 0 ? array[record.cursor - 1] : nullptr;
    if (next == nullptr) return Leave(exec, sp);
    --record.cursor;
    VM_Write(sp, record);
    exec->pSelf = AsInstance(next);
    Jump(exec, word);
    return sp;
  }
  if (record.state == kStateOneMore) {
    exec->pSelf = AsInstance(record.next);
    record.state = kStateDone;
    record.next = nullptr;
    VM_Write(sp, record);
    Jump(exec, word);
    return sp;
  }
  return Leave(exec, sp);
}
