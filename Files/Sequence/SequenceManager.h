// The sequence manager: the runner's one home of sequence-wide tables. The
// sequence assets and the playing instances, each by slot (a new object
// takes the first empty slot; a full table doubles, from 1), and the map
// from track id to track, which link tags are resolved through. Objects in
// the tables are global objects of the collector; leaving a table hands
// them to the collector (or deletes them at once without it).
#pragma once

#include <vector>

#include "Files/Base/CHashMap.h"

struct RValue;
class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;

// Track id -> track, eight elements at first. A track enters at construction
// and leaves when it is released.
using TrackMap = CHashMap<int, CSequenceBaseTrack*, 3>;

// What the layers above do with the world objects an instance drives (the
// object instances, emitters and particle systems its tracks made). Each
// hook may be null.
struct SequenceInstanceSeams {
  // Releases the object instances the instance made (before its emitters
  // and particle systems go and its slot is freed).
  void (*cleanUp)(CSequenceInstance* instance) = nullptr;
  // Queues the object instances the instance drives for marking.
  void (*mark)(CSequenceInstance* instance) = nullptr;
  // The id of the layer element of the current room that shows the
  // instance (kept in its elementID), or -1. Without it: -1.
  int32_t (*findElement)(CSequenceInstance* instance) = nullptr;
  // The map of the asynchronous event being delivered. Without it: -1.
  double (*asyncLoad)() = nullptr;
};
const SequenceInstanceSeams& SequenceInstance_Seams();
void SequenceInstance_SetSeams(const SequenceInstanceSeams& seams);

// Calls the method (nothing unless the value is a script object) with the
// sequence instance as self and no arguments; the result is dropped.
void SequenceInstance_CallMethod(const RValue* method, CSequenceInstance* instance);

class CSequenceManager {
 public:
  CSequenceManager() = default;
  ~CSequenceManager();
  CSequenceManager(const CSequenceManager&) = delete;
  CSequenceManager& operator=(const CSequenceManager&) = delete;

  // A new sequence in the first empty slot, its id set.
  CSequence* GetNewSequence();
  // Takes the sequence out of its slot (null and unknown pointers: nothing).
  void FreeSequence(CSequence* sequence);
  bool IsLiveSequence(const CSequence* sequence) const;
  // Null for an id outside the table or an empty slot.
  CSequence* GetSequenceFromID(int id) const;
  // The sequence in the first slot with that name, or null.
  CSequence* GetSequenceFromName(const char* name) const;

  // A new instance in the first empty slot, its id set.
  CSequenceInstance* GetNewInstance();
  // Releases what the instance made and takes it out of its slot.
  void FreeInstance(CSequenceInstance* instance);
  CSequenceInstance* GetInstanceFromID(int id) const;

  // Runs the sequence's script method for the event on the instance: type 0
  // create, 1 destroy, 3 step (subtype 0 step, 1 begin, 2 end), 12 clean-up.
  void HandleInstanceEvent(CSequenceInstance* instance, int type, int subtype);

  // Releases every sequence and instance and empties both tables.
  void Clean();

  // The live track with that id, or null.
  CSequenceBaseTrack* FindTrack(int id) const;

  std::vector<CSequence*> sequences;
  std::vector<CSequenceInstance*> instances;
  int numSequences = 0;
  int numInstances = 0;
  TrackMap trackMap;
};
extern CSequenceManager g_SequenceManager;
// The number of sequence entries the SEQN chunk held.
extern int g_CurrSequenceID;

bool Sequence_Exists(int index);
// Null for an index out of range or an empty slot; "" for a nameless one.
const char* Sequence_Name(int index);
// The first slot whose sequence has the name (byte comparison); -1 for none.
int Sequence_Find(const char* name);
// Appends the index of every occupied slot, in slot order.
void Sequence_List(std::vector<int>& ids);

// Shutdown: every sequence and instance, then every curve.
void FINALIZE_Sequence_Main();
