// Script property reads and writes on every sequence script class, as the
// bytes choose them: any property handler on any object of the pool (the
// handlers must refuse objects of other classes), with values of every kind
// (NaN, 2^31 and beyond, strings, objects, arrays of objects and numbers,
// arrays that claim elements without storage) and indices (none, in range,
// negative, 2^31, NaN). Script errors are expected; after every call the
// track lists must still be consistent lists and trees, stores must hold
// keyframes of their own key class and keyframes keys of their own.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptException.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveLoad.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceFactory.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceProperties.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEval.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

// Reads past the end give 0 instead of failing, so code that draws bytes needs no length check. An
// empty or short input still builds a full pool, with the zero choice taken at each draw, and only
// `More` tells the call loop to stop.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_at < m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // The first byte is the lowest: 01 00 00 80 gives 0x80000001. If the input ends part way, the
  // missing high bytes are 0.
  uint32_t Word() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint32_t(Byte()) << (8 * i);
    return bits;
  }
  double Number() {
    switch (Byte() % 8) {
      case 0:
        return std::nan("");
      case 1:
        return 2147483648.0;
      case 2:
        return -1;
      // The four bytes become a float's bit pattern, so infinities, denormals and further NaNs can
      // come out as well as ordinary numbers.
      case 3: {
        float value;
        const uint32_t bits = Word();
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      case 4:
        return double(Word());
      default:
        // Choices 5 to 7 give small quarter steps from -4 (byte 0) to 59.75 (byte 255); byte 20
        // gives exactly 1.
        return double(int(Byte()) - 16) / 4;
    }
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// Traps rather than asserts, so the check also stops the run in builds with NDEBUG.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// `objects` is what calls draw from; the other lists repeat some of its members by type, so that
// `CheckPool` can reach them without casts. The pointers are plain and the pool frees nothing.
struct Pool {
  std::vector<QJObjectBase*> objects;
  std::vector<CSequence*> sequences;
  std::vector<CSequenceBaseTrack*> tracks;
  std::vector<CKeyframeBase*> keyframes;

  // The modulo needs a non-empty pool, so `Build` has to run first.
  QJObjectBase* Pick(Bytes& in) { return objects[in.Byte() % objects.size()]; }
};

constexpr int32_t kTrackKinds[] = {TRACK_GRAPHIC, TRACK_AUDIO,    TRACK_REAL,          TRACK_COLOUR,
                                   TRACK_BOOL,    TRACK_STRING,   TRACK_SEQUENCE,      TRACK_CLIPMASK,
                                   TRACK_CLIPMASK_MASK,           TRACK_CLIPMASK_SUBJECT, TRACK_GROUP,
                                   TRACK_SPRITE_FRAMES,           TRACK_INSTANCE,      TRACK_TEXT,
                                   TRACK_PARTICLE, TRACK_AUDIO_EFFECT};
// Differs from the track kinds: group and clip mask kinds are left out, as is the audio effect,
// whose key `Build` makes directly, while the two event kinds appear only here.
constexpr int32_t kKeyKinds[] = {TRACK_GRAPHIC, TRACK_AUDIO,    TRACK_REAL,     TRACK_COLOUR,    TRACK_BOOL,
                                 TRACK_STRING,  TRACK_SEQUENCE, TRACK_SPRITE_FRAMES, TRACK_INSTANCE, TRACK_TEXT,
                                 TRACK_PARTICLE, KEY_MESSAGE_EVENT, KEY_MOMENT_EVENT};

void Build(Pool& pool, Bytes& in) {
  for (int i = 0; i < 2; ++i) {
    CSequence* sequence = g_SequenceManager.GetNewSequence();
    pool.sequences.push_back(sequence);
    pool.objects.push_back(sequence);
    pool.objects.push_back(sequence->messageEventKeyframes);
  }
  pool.objects.push_back(g_SequenceManager.GetNewInstance());
  pool.objects.push_back(g_AnimCurveManager.GetNewCurve());
  pool.objects.push_back(new CAnimCurve());
  // Between 4 and 9 tracks.
  const int tracks = 4 + in.Byte() % 6;
  for (int i = 0; i < tracks; ++i) {
    CSequenceBaseTrack* track = Sequence_NewTrack(kTrackKinds[in.Byte() % std::size(kTrackKinds)]);
    pool.tracks.push_back(track);
    pool.objects.push_back(track);
    // A track may return no store, in which case there is nothing to add; `CheckPool` makes the
    // same test.
    if (IKeyframeStore* store = track->getKeyframeStore()) pool.objects.push_back(store);
    auto* node = new TrackEvalNode();
    node->track = track;
    pool.objects.push_back(node);
  }
  for (int i = 0; i < 6; ++i) {
    const int32_t kind = kKeyKinds[in.Byte() % std::size(kKeyKinds)];
    auto* keyframe = static_cast<CKeyframeBase*>(Sequence_NewKeyframe(kind));
    pool.keyframes.push_back(keyframe);
    pool.objects.push_back(keyframe);
    // One key data of the keyframe's own kind and one of a separately drawn kind, so that arrays
    // of pool objects can mix keys a keyframe accepts with ones it must refuse.
    pool.objects.push_back(Sequence_NewKeyData(kind));
    pool.objects.push_back(Sequence_NewKeyData(kKeyKinds[in.Byte() % std::size(kKeyKinds)]));
  }
  pool.objects.push_back(new CAudioEffectTrackKey());
  auto* parent = new TrackEvalNode();
  auto* child = new TrackEvalNode(parent);
  // Linked by hand in both directions, so node properties can be read on a node that has a child
  // and on one that has a parent.
  parent->activeTracks = child;
  child->parent = parent;
  pool.objects.push_back(parent);
  pool.objects.push_back(child);
}

// Values are built into `made`, released after the call.
// `bareAllowed`: whether an array without storage may be made (the runtime's
// text conversion, which the text setters use, reads such an array's
// elements; that conversion is not what this target checks).
RValue Value(Pool& pool, Bytes& in, std::vector<RValue>& made, std::vector<RefDynamicArrayOfRValue*>& bare,
             bool bareAllowed) {
  RValue value;
  RValue_SetUndefined(&value);
  uint8_t choice = in.Byte() % 8;
  // Falls back to the array that has storage, so text setters still receive arrays.
  if (choice == 6 && !bareAllowed) choice = 5;
  switch (choice) {
    case 0:
    case 1:
      RValue_SetReal(&value, in.Number());
      break;
    case 2:
      RValue_SetInt32(&value, int32_t(in.Word()));
      break;
    case 3:
      QJCreateString(&value, in.Byte() % 2 ? "position" : "7");
      made.push_back(value);
      break;
    case 4:
      // One draw in eight gives a null object. Pool objects do not go into `made`, because they
      // must outlive the call.
      RValue_SetObject(&value, in.Byte() % 8 == 0 ? nullptr : pool.Pick(in));
      break;
    case 5: {  // an array of objects and numbers
      const int length = in.Byte() % 6;
      RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(length);
      for (int i = 0; i < length; ++i) {
        if (in.Byte() % 4 == 0) {
          RValue_SetReal(&array->m_Array[i], in.Number());
        } else {
          RValue_SetObject(&array->m_Array[i], pool.Pick(in));
        }
      }
      RValue_SetArray(&value, array);
      made.push_back(value);
      break;
    }
    case 6: {  // elements claimed, no storage
      RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
      // Claims 1 to 16 elements. The array is noted in `bare` as well as `made`, since its length
      // has to be put back to 0 before it is released.
      array->m_length = 1 + in.Byte() % 16;
      bare.push_back(array);
      RValue_SetArray(&value, array);
      made.push_back(value);
      break;
    }
    default: {  // a number array of 3, 4 or 16
      const int lengths[] = {3, 4, 16};
      const int length = lengths[in.Byte() % 3];
      RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(length);
      for (int i = 0; i < length; ++i) RValue_SetReal(&array->m_Array[i], in.Number());
      RValue_SetArray(&value, array);
      made.push_back(value);
      break;
    }
  }
  return value;
}

RValue Index(Bytes& in) {
  RValue index;
  switch (in.Byte() % 6) {
    case 0:
    case 1:
      RValue_SetInt64(&index, ARRAY_INDEX_NO_INDEX);
      break;
    case 2:
      // Gives -2 to 17, which covers negative indices, small valid ones and ones past the end of
      // short lists.
      RValue_SetInt64(&index, int64_t(in.Byte() % 20) - 2);
      break;
    case 3:
      // One more than the largest 32-bit signed value, so a handler that narrows it without a
      // range check would get a wrong index.
      RValue_SetInt64(&index, int64_t(1) << 31);
      break;
    case 4:
      RValue_SetReal(&index, std::nan(""));
      break;
    default:
      RValue_SetReal(&index, in.Number());
      break;
  }
  return index;
}

// Each `prev` must name the node just visited, and `last` the final one; an empty list therefore
// needs a null `last`. The count traps at the 1000th node, which bounds the walk.
void CheckList(CSequenceBaseTrack* first, CSequenceBaseTrack* last) {
  int count = 0;
  CSequenceBaseTrack* previous = nullptr;
  for (CSequenceBaseTrack* t = first; t != nullptr; t = t->next) {
    Check(t->prev == previous);
    previous = t;
    Check(++count < 1000);
  }
  Check(previous == last);
}

// No track sits below itself: every walk down ends.
void CheckTree(CSequenceBaseTrack* track, int depth) {
  // A track linked below itself would recurse without end; this traps at level 64 instead of
  // exhausting the stack.
  Check(depth < 64);
  // Checked before the recursion, so the sibling loop below runs over a list known to end.
  CheckList(track->firstSubTrack, track->lastSubTrack);
  for (CSequenceBaseTrack* t = track->firstSubTrack; t != nullptr; t = t->next) CheckTree(t, depth + 1);
}

void CheckPool(Pool& pool) {
  for (CSequence* sequence : pool.sequences) CheckList(sequence->firstTrack, sequence->lastTrack);
  // Starts from the pool's tracks rather than from the sequences, so tracks that no sequence holds
  // are checked too.
  for (CSequenceBaseTrack* track : pool.tracks) {
    CheckTree(track, 0);
    if (IKeyframeStore* store = track->getKeyframeStore()) {
      for (CKeyframeBase* keyframe : store->keyframes) Check(keyframe->KeyKind() == store->keyKind);
    }
  }
  for (CKeyframeBase* keyframe : pool.keyframes) {
    std::vector<CTrackKeyBase*> keys;
    keyframe->CollectKeys(keys);
    for (CTrackKeyBase* key : keys) Check(keyframe->AcceptsKey(key));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  Sequence_Init();
  Bytes in(data, size);
  Pool pool;
  Build(pool, in);
  // At most 64 calls. Input that runs out within a call reads as zeros, so that call still
  // completes.
  for (int call = 0; call < 64 && in.More(); ++call) {
    const SequenceScriptClass& cls = SequenceScriptClassOf(SequenceScriptClassId(in.Byte() % SEQ_CLASS_COUNT));
    const PropListEntry& property = cls.properties[in.Byte() % cls.count];
    // Drawn independently of the class, so the cast pointer is often not an object the handler was
    // written for; the handler has to check before using it.
    CInstance* self = reinterpret_cast<CInstance*>(pool.Pick(in));
    std::vector<RValue> made;
    std::vector<RefDynamicArrayOfRValue*> bare;
    RValue result;
    // Set before the `try`, so the release below has a valid value even when the handler throws
    // without writing a result.
    RValue_SetUndefined(&result);
    try {
      // A property without a setter is read whatever the byte says.
      if (in.Byte() % 2 == 0 || property.setter == nullptr) {
        RValue index = Index(in);
        property.getter(result, self, self, 1, &index);
      } else {
        const std::string name = property.name;
        const bool textSetter = name == "name" || name == "text" || name == "value";
        // Braced initialisers are evaluated left to right, so the value takes its bytes before the
        // index and a saved input replays identically.
        RValue arguments[2] = {Value(pool, in, made, bare, !textSetter), Index(in)};
        property.setter(result, self, self, 1, arguments);
      }
    } catch (const QJKZLException&) {
    }
    FREE_RValue(&result);
    // Must come before the next loop: these arrays are in `made` too, and a release must not go by
    // a length with no storage behind it.
    for (RefDynamicArrayOfRValue* array : bare) array->m_length = 0;
    for (RValue& value : made) FREE_RValue(&value);
    // Holds after a script error as well, so a handler that throws must not leave a sequence
    // pushed.
    Check(g_SeqStack.count == 0);
    // Runs after the call's values are released, so the structures are checked in the state the
    // next call will find.
    CheckPool(pool);
  }
  // The managers are global and outlive one input, so they are emptied here to keep each run
  // independent. The pool's pointers are not used from here on.
  g_AnimCurveManager.Clear();
  FINALIZE_Sequence_Main();
  SweepUnreachableForTest();
  g_SequenceManager.trackMap.Reset();
  return 0;
}
