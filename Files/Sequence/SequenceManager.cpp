/*
 * Owns the tables of sequences and running sequence instances, whose ids are slot numbers.
 * TakeSlot and ReleaseSlot do the work for both tables: with the collector on, a slot registers
 * its object as a global one, otherwise the slot owns it and deletes it. Events of an instance are
 * sent to methods stored as members on its sequence, and free functions answer asset queries by
 * index or name.
 */
#include "Files/Sequence/SequenceManager.h"

#include <cstring>

#include "Files/Code/Collector.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/Sequence.h"

CSequenceManager g_SequenceManager;
int g_CurrSequenceID = 0;

namespace {

SequenceInstanceSeams g_instanceSeams;

// The first empty slot, the table doubling (from 1) when none is left.
template <typename T>
size_t TakeSlot(std::vector<T*>& table, int& occupied, T* object) {
  // Sizes go 1, 2, 4, 8: with four of four slots taken, the fifth object makes the table 8 long
  // and lands in slot 4. The search below has no end test, so occupied must match the number of
  // filled slots exactly.
  if (occupied == int(table.size())) table.resize(table.empty() ? 1 : table.size() * 2, nullptr);
  size_t slot = 0;
  while (table[slot] != nullptr) ++slot;
  table[slot] = object;
  ++occupied;
  if (g_fGarbageCollection) AddGlobalObject(object);
  return slot;
}

// Empties the slot holding object; false when no slot holds it.
template <typename T>
bool ReleaseSlot(std::vector<T*>& table, int& occupied, T* object) {
  // The table does not shrink, so other objects keep their ids. The emptied slot, and with it the
  // id, goes to a later object.
  for (T*& slot : table) {
    if (slot != object) continue;
    slot = nullptr;
    --occupied;
    if (g_fGarbageCollection) {
      RemoveGlobalObject(object);
    } else {
      delete object;
    }
    return true;
  }
  return false;
}

const char* StepMethodName(int subtype) {
  switch (subtype) {
    case 0:
      return "event_step";
    case 1:
      return "event_step_begin";
    case 2:
      return "event_step_end";
    default:
      return nullptr;
  }
}

}  // namespace

const SequenceInstanceSeams& SequenceInstance_Seams() { return g_instanceSeams; }
void SequenceInstance_SetSeams(const SequenceInstanceSeams& seams) { g_instanceSeams = seams; }

CSequenceManager::~CSequenceManager() { Clean(); }

CSequence* CSequenceManager::GetNewSequence() {
  auto* sequence = new CSequence();
  sequence->id = int32_t(TakeSlot(sequences, numSequences, sequence));
  return sequence;
}

void CSequenceManager::FreeSequence(CSequence* sequence) {
  if (sequence != nullptr) ReleaseSlot(sequences, numSequences, sequence);
}

// Compares addresses without reading the object, so a pointer to a sequence that has been freed
// can be asked about too.
bool CSequenceManager::IsLiveSequence(const CSequence* sequence) const {
  if (sequence == nullptr) return false;
  for (const CSequence* live : sequences) {
    if (live == sequence) return true;
  }
  return false;
}

// Null both for an id outside the table and for an emptied slot.
CSequence* CSequenceManager::GetSequenceFromID(int id) const {
  if (id < 0 || id >= int(sequences.size())) return nullptr;
  return sequences[size_t(id)];
}

CSequence* CSequenceManager::GetSequenceFromName(const char* name) const {
  if (name == nullptr) return nullptr;
  // Names need not be unique; the lowest slot wins.
  for (CSequence* sequence : sequences) {
    if (sequence != nullptr && sequence->name == name) return sequence;
  }
  return nullptr;
}

CSequenceInstance* CSequenceManager::GetNewInstance() {
  auto* instance = new CSequenceInstance();
  instance->id = int32_t(TakeSlot(instances, numInstances, instance));
  return instance;
}

void CSequenceManager::FreeInstance(CSequenceInstance* instance) {
  if (instance == nullptr) return;
  // The callback runs first, while the instance still has its slot, emitters and particles.
  if (g_instanceSeams.cleanUp != nullptr) g_instanceSeams.cleanUp(instance);
  instance->CleanupAudioEmitters();
  instance->CleanUpParticles();
  ReleaseSlot(instances, numInstances, instance);
}

CSequenceInstance* CSequenceManager::GetInstanceFromID(int id) const {
  if (id < 0 || id >= int(instances.size())) return nullptr;
  return instances[size_t(id)];
}

void SequenceInstance_CallMethod(const RValue* method, CSequenceInstance* instance) {
  if (method == nullptr || method->Kind() != VALUE_OBJECT || instance == nullptr) return;
  // The holder may lose the member during the call.
  RValue callee{};
  COPY_RValue(&callee, method);
  RValue result{};
  // The static_cast first moves to the QJObjectBase part of the instance; reinterpret_cast alone
  // would keep the address unadjusted.
  auto* self = reinterpret_cast<CInstance*>(static_cast<QJObjectBase*>(instance));
  QJKZL_CallMethod(self, self, result, 0, &callee, nullptr);
  FREE_RValue(&result);
  FREE_RValue(&callee);
}

// Unknown types and subtypes end quietly with no member name. So does an instance whose sequence
// is gone, and a sequence without the member, as the call accepts a null method.
void CSequenceManager::HandleInstanceEvent(CSequenceInstance* instance, int type, int subtype) {
  if (instance == nullptr) return;
  const char* member = nullptr;
  switch (type) {
    case 0:
      member = "event_create";
      break;
    case 1:
      member = "event_destroy";
      break;
    case 3:
      member = StepMethodName(subtype);
      break;
    case 12:
      member = "event_clean_up";
      break;
    default:
      break;
  }
  CSequence* sequence = GetSequenceFromID(instance->sequence);
  if (member == nullptr || sequence == nullptr) return;
  SequenceInstance_CallMethod(sequence->FindValue(member), instance);
}

void CSequenceManager::Clean() {
  // Instances go before sequences, so that an event raised by the clean-up callback can still find
  // its sequence by id.
  for (CSequenceInstance*& instance : instances) {
    if (instance != nullptr) FreeInstance(instance);
  }
  for (CSequence*& sequence : sequences) {
    if (sequence != nullptr) FreeSequence(sequence);
  }
  instances.clear();
  instances.shrink_to_fit();
  sequences.clear();
  sequences.shrink_to_fit();
  numInstances = numSequences = 0;
}

CSequenceBaseTrack* CSequenceManager::FindTrack(int id) const {
  CSequenceBaseTrack* const* found = trackMap.Find(id);
  return found != nullptr ? *found : nullptr;
}

bool Sequence_Exists(int index) { return g_SequenceManager.GetSequenceFromID(index) != nullptr; }

const char* Sequence_Name(int index) {
  const CSequence* sequence = g_SequenceManager.GetSequenceFromID(index);
  // The text belongs to the sequence and lasts until the sequence is freed or its name changes.
  return sequence != nullptr ? sequence->name.c_str() : nullptr;
}

int Sequence_Find(const char* name) {
  const CSequence* sequence = g_SequenceManager.GetSequenceFromName(name);
  return sequence != nullptr ? sequence->id : -1;
}

// Appends to ids without clearing it, in rising order and skipping empty slots.
void Sequence_List(std::vector<int>& ids) {
  for (size_t slot = 0; slot < g_SequenceManager.sequences.size(); ++slot) {
    if (g_SequenceManager.sequences[slot] != nullptr) ids.push_back(int(slot));
  }
}

void FINALIZE_Sequence_Main() {
  // Sequences are released before the curve table that their tracks draw on.
  g_SequenceManager.Clean();
  g_AnimCurveManager.Clean();
}
