/*
 * Connects script reads and writes to the keyframes of a store, the fields of a keyframe and the
 * fields of its keys. A getter finds its index in arguments[0]; a setter finds the new value there
 * and its index in arguments[1]. Each accessor first turns self into the class it expects and does
 * nothing when that fails. Setters check their input before they write, and finish with
 * SignalChange. The tables near the end pair property names with accessors, and the list functions
 * hand those tables out.
 */
#include "Files/Sequence/KeyframeProperties.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/Collector.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveManager.h"
#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/ScriptViewSupport.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceProperties.h"

namespace seqview {

// The store must not be null, since its list is read at once. Positions given to the lambda follow
// list order, so an index from script is a place in that list and not a frame number.
void GetStoreKeyframes(RValue& result, IKeyframeStore* store, const RValue* index) {
  const int count = int(store->keyframes.size());
  GetObjectList(result, index, count, [&](int i) { return store->keyframes[size_t(i)]; });
}

// An index is refused before the store is tested, and a value that is not an array is ignored
// without an error. Nothing in the store changes until the whole array has passed, so a failed
// assignment leaves the old keyframes in place.
void AssignStoreKeyframes(IKeyframeStore* store, const RValue* arguments, const char* noStoreError) {
  if (HasIndex(&arguments[1])) {
    QJError("Can't currently set an individual element of the keyframes property");
    return;
  }
  if (store == nullptr) {
    QJError("%s", noStoreError);
    return;
  }
  if (arguments[0].Kind() != VALUE_ARRAY || arguments[0].pRefArray == nullptr) return;
  const RefDynamicArrayOfRValue* array = arguments[0].pRefArray;
  // An empty array may have no storage, so a null m_Array is an error only when the length
  // promises elements to read.
  if (array->m_length >= 1 && array->m_Array == nullptr) {
    QJError("Invalid value found in keyframe array passed to keyframes property");
    return;
  }
  const int length = ArrayLength(array);
  // Entries are gathered in a local list, because a bad third entry must not leave the store
  // holding just the first two.
  std::vector<CKeyframeBase*> keyframes;
  keyframes.reserve(size_t(length));
  for (int i = 0; i < length; ++i) {
    auto* keyframe = static_cast<CKeyframeBase*>(ObjectOfKind(array->m_Array[i], OBJECT_KIND_KEYFRAME));
    // A keyframe of another key class would be read as this store's class.
    if (keyframe == nullptr || keyframe->KeyKind() != store->keyKind) {
      QJError("Invalid value found in keyframe array passed to keyframes property");
      return;
    }
    keyframes.push_back(keyframe);
  }
  // The list takes the array's order as it is. The store's lookups halve over ascending keys, so
  // the array is expected in ascending frame order.
  store->keyframes = std::move(keyframes);
  // The store may not have held these keyframes before, so the collector is told of each reference
  // before the change is signalled.
  for (CKeyframeBase* keyframe : store->keyframes) DeterminePotentialRoot(store, keyframe);
  store->SignalChange();
}

namespace {

// The object kind tells stores, keyframes and keys apart. Accessors test these helpers for null
// and return, leaving result as it came in.
IKeyframeStore* StoreOf(CInstance* self) {
  return ObjectOf<IKeyframeStore, OBJECT_KIND_KEYFRAME_STORE>(self);
}
CKeyframeBase* KeyframeOf(CInstance* self) { return ObjectOf<CKeyframeBase, OBJECT_KIND_KEYFRAME>(self); }
CTrackKeyBase* KeyOf(CInstance* self) { return ObjectOf<CTrackKeyBase, OBJECT_KIND_TRACK_KEY>(self); }
// The key classes share one object kind, so the concrete class is settled by dynamic_cast. Null
// passes through as null, and a key of another class gives null too, so a text accessor called on
// a real key does nothing.
template <typename K>
K* KeyOf(CInstance* self) {
  return dynamic_cast<K*>(KeyOf(self));
}

void Store_GetKeyframes(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  if (IKeyframeStore* store = StoreOf(self)) GetStoreKeyframes(result, store, arguments);
}

void Store_SetKeyframes(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  if (IKeyframeStore* store = StoreOf(self))
    AssignStoreKeyframes(store, arguments, "Track data is corrupted");
}

// ---- keyframes ----

template <float CKeyframeBase::*Field>
void Keyframe_GetFloat(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CKeyframeBase* keyframe = KeyframeOf(self);
  // A single number has no elements, so a false from RefuseIndex ends the read with result
  // untouched.
  if (keyframe == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, double(keyframe->*Field));
}

// The field is a template argument, so frame and length each get a plain function that fits a
// table row. The script's double is narrowed to float: 0.1 reads back as 0.10000000149011612.
template <float CKeyframeBase::*Field>
void Keyframe_SetFloat(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CKeyframeBase* keyframe = KeyframeOf(self);
  if (keyframe == nullptr || !RefuseIndex(&arguments[1])) return;
  keyframe->*Field = float(REAL_RValue_Ex(&arguments[0]));
  keyframe->SignalChange();
}

// Script receives the flag as the number 1 or 0.
template <bool CKeyframeBase::*Field>
void Keyframe_GetBool(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CKeyframeBase* keyframe = KeyframeOf(self);
  if (keyframe == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, keyframe->*Field ? 1.0 : 0.0);
}

template <bool CKeyframeBase::*Field>
void Keyframe_SetBool(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CKeyframeBase* keyframe = KeyframeOf(self);
  if (keyframe == nullptr || !RefuseIndex(&arguments[1])) return;
  keyframe->*Field = BOOL_RValue(&arguments[0]);
  keyframe->SignalChange();
}

// Ascending by the channel each key holds now; equal channels keep map order.
std::vector<CTrackKeyBase*> SortedKeys(CKeyframeBase* keyframe) {
  std::vector<CTrackKeyBase*> keys;
  keyframe->CollectKeys(keys);
  // Keys collected with channels 3, 0, 3 come out as the 0 followed by both 3s in their collected
  // order. A stable sort is needed for that; std::sort could swap the two from one read to the
  // next.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const CTrackKeyBase* a, const CTrackKeyBase* b) { return a->channel < b->channel; });
  return keys;
}

// Positions count along the sorted list and are not channel numbers: with channels 0, 2 and 5,
// index 1 gives the key of channel 2.
void Keyframe_GetChannels(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CKeyframeBase* keyframe = KeyframeOf(self);
  if (keyframe == nullptr) return;
  const std::vector<CTrackKeyBase*> keys = SortedKeys(keyframe);
  GetObjectList(result, arguments, int(keys.size()), [&](int i) { return keys[size_t(i)]; });
}

// Keys of another class than the keyframe's are refused: the track would
// read them as its own class.
void Keyframe_SetChannels(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CKeyframeBase* keyframe = KeyframeOf(self);
  if (keyframe == nullptr) return;
  if (HasIndex(&arguments[1])) {
    QJError("Can't currently set an individual element of the channels property");
    return;
  }
  bool failed = false;
  const RefDynamicArrayOfRValue* array = AssignedArray(arguments[0], "channels", &failed);
  // A null array ends the assignment, whatever failed holds.
  if (array == nullptr) return;
  const int length = ArrayLength(array);
  std::vector<CTrackKeyBase*> keys;
  keys.reserve(size_t(length));
  // Every entry is checked before ReplaceKeys runs, so one refused key leaves the keyframe with
  // its present keys.
  for (int i = 0; i < length; ++i) {
    auto* key = static_cast<CTrackKeyBase*>(ObjectOfKind(array->m_Array[i], OBJECT_KIND_TRACK_KEY));
    if (key == nullptr || !keyframe->AcceptsKey(key)) {
      QJError("Entry %d in array passed to channels property is not an keyframe channel", i);
      return;
    }
    keys.push_back(key);
  }
  // For an empty array data() may be null, so the count of 0 alone says how much may be read.
  keyframe->ReplaceKeys(keys.data(), int(keys.size()));
  keyframe->SignalChange();
}

// ---- keys ----

void Key_GetChannel(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CTrackKeyBase* key = KeyOf(self);
  if (key == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, double(key->channel));
}

void Key_SetChannel(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CTrackKeyBase* key = KeyOf(self);
  if (key == nullptr || !RefuseIndex(&arguments[1])) return;
  // Only the number inside the key changes. The keyframe is not asked to file the key anew, which
  // is why SortedKeys orders by this field on each read.
  key->channel = INT32_RValue(&arguments[0]);
  key->SignalChange();
}

template <typename K, int32_t K::*Field>
void Key_GetInt(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  K* key = KeyOf<K>(self);
  if (key == nullptr || !RefuseIndex(arguments)) return;
  // A double holds any 32-bit integer exactly, so nothing is rounded on the way out.
  SetReal(result, double(key->*Field));
}

// The number is stored as given. No lookup takes place here, unlike in SequenceKey_SetSequence.
template <typename K, int32_t K::*Field>
void Key_SetInt(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  K* key = KeyOf<K>(self);
  if (key == nullptr || !RefuseIndex(&arguments[1])) return;
  key->*Field = INT32_RValue(&arguments[0]);
  key->SignalChange();
}

template <typename K, bool K::*Field>
void Key_GetBool(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  K* key = KeyOf<K>(self);
  if (key == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, key->*Field ? 1.0 : 0.0);
}

template <typename K, bool K::*Field>
void Key_SetBool(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  K* key = KeyOf<K>(self);
  if (key == nullptr || !RefuseIndex(&arguments[1])) return;
  key->*Field = BOOL_RValue(&arguments[0]);
  key->SignalChange();
}

template <typename K, std::string K::*Field>
void Key_GetText(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  K* key = KeyOf<K>(self);
  if (key == nullptr || !RefuseIndex(arguments)) return;
  SetText(result, (key->*Field).c_str());
}

template <typename K, std::string K::*Field>
void Key_SetText(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  K* key = KeyOf<K>(self);
  if (key == nullptr || !RefuseIndex(&arguments[1])) return;
  // Assigning to the std::string copies the characters, so the key does not depend on how long the
  // argument lives.
  key->*Field = QJGetString(arguments, 0);
  key->SignalChange();
}

// The key stores an id, so the sequence is looked up on each read. An id that finds nothing
// reaches SetObjectOrMinusOne as null.
void SequenceKey_GetSequence(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CSequenceTrackKey>(self);
  if (key == nullptr || !RefuseIndex(arguments)) return;
  SetObjectOrMinusOne(result, g_SequenceManager.GetSequenceFromID(key->sequenceIndex));
}

// Takes a sequence object, or a number that is looked up as an id. Either way the key keeps just
// sequence->id, and a value that finds no sequence raises the error before the key is touched.
void SequenceKey_SetSequence(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CSequenceTrackKey>(self);
  if (key == nullptr || !RefuseIndex(&arguments[1])) return;
  CSequence* sequence = nullptr;
  if (QJObjectBase* object = ObjectOfKind(arguments[0], OBJECT_KIND_SEQUENCE)) {
    sequence = static_cast<CSequence*>(object);
  } else {
    sequence = g_SequenceManager.GetSequenceFromID(INT32_RValue(&arguments[0]));
  }
  if (sequence == nullptr) {
    QJError("Invalid sequence passed to sequence property of keyframe channel");
    return;
  }
  key->sequenceIndex = sequence->id;
  // Although the key stores a number, the collector is told that it refers to the sequence object.
  DeterminePotentialRoot(key, sequence);
  key->SignalChange();
}

// The alignment field packs two values: the horizontal one in the low byte and the vertical one
// above it. 0x0102 reads as vertical 1 and horizontal 2.
void TextKey_GetAlignmentV(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CTextTrackKey>(self);
  if (key == nullptr || !RefuseIndex(arguments)) return;
  SetInt32(result, key->alignment >> 8);
}

void TextKey_SetAlignmentV(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CTextTrackKey>(self);
  if (key == nullptr || !RefuseIndex(&arguments[1])) return;
  const uint32_t v = uint32_t(INT32_RValue(&arguments[0]));
  // The value is cut to a byte and moved up while the old low byte stays: writing vertical 2 over
  // 0x0102 gives 0x0202. Bits above the second byte become zero.
  key->alignment = int32_t(((v & 0xFFu) << 8) | (uint32_t(key->alignment) & 0xFFu));
  key->SignalChange();
}

void TextKey_GetAlignmentH(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CTextTrackKey>(self);
  if (key == nullptr || !RefuseIndex(arguments)) return;
  SetInt32(result, key->alignment & 0xFF);
}

void TextKey_SetAlignmentH(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CTextTrackKey>(self);
  if (key == nullptr || !RefuseIndex(&arguments[1])) return;
  const uint32_t v = uint32_t(INT32_RValue(&arguments[0]));
  // Replaces the low byte alone: writing horizontal 1 over 0x0202 gives 0x0201. The mask cuts 258
  // to 2, so a large value cannot spill into the vertical part.
  key->alignment = int32_t((uint32_t(key->alignment) & ~0xFFu) | (v & 0xFFu));
  key->SignalChange();
}

// Detaches the curve when a plain colour or value is written. All three fields are reset together,
// because CurveKey_GetCurve tries the embedded pointer first and the id after it. Signalling the
// change is left to the caller.
void ClearCurve(CCurveTrackKey* key) {
  key->embedded = false;
  key->curveId = -1;
  key->embeddedCurve = nullptr;
}

// Packed colours hold red in the low byte and alpha in the top one; script
// arrays are [alpha, red, green, blue].
constexpr int kColourShift[4] = {24, 0, 8, 16};

// Each byte is divided by 255 to give 0 to 1. The colour 0xFF0000FF reads as [1, 1, 0, 0]: full
// alpha, full red, no green and no blue. An index picks one of these four.
void ColourKey_GetColour(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CColorTrackKey>(self);
  if (key == nullptr) return;
  auto component = [&](int i) { return double((key->colour >> kColourShift[i]) & 0xFFu) / 255.0; };
  if (HasIndex(arguments)) {
    const int32_t at = IndexValue(arguments);
    // Tested before component runs, since the index also selects an entry of kColourShift.
    if (at < 0 || at > 3) {
      QJError("trying to access index %d from an array with 4 elements", at);
      return;
    }
    SetReal(result, component(at));
    return;
  }
  SetNewArray(result, 4, [&](int i, RValue* cell) { RValue_SetReal(cell, component(i)); });
}

// An array gives four components; any other value is read as an integer that is already packed.
// The number 255 therefore means full red with alpha 0, and reads back as [0, 1, 0, 0].
void ColourKey_SetColour(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CColorTrackKey>(self);
  if (key == nullptr || !RefuseIndex(&arguments[1])) return;
  if (arguments[0].Kind() == VALUE_ARRAY) {
    const RValue* elements = FixedArray(arguments[0], 4);
    if (elements == nullptr) {
      QJError("Invalid array passed to color property");
      return;
    }
    double values[4];
    for (int i = 0; i < 4; ++i) values[i] = REAL_RValue_Ex(&elements[i]);
    // Packing happens in a local, so the key never holds a partly built colour.
    uint32_t colour = 0;
    for (int i = 0; i < 4; ++i) colour |= ColourByte(values[i]) << kColourShift[i];
    key->colour = colour;
  } else {
    key->colour = uint32_t(INT32_RValue(&arguments[0]));
  }
  ClearCurve(key);
  key->SignalChange();
}

void CurveKey_GetCurve(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CCurveTrackKey>(self);
  if (key == nullptr || !RefuseIndex(arguments)) return;
  CAnimCurve* curve = nullptr;
  // The embedded curve wins when both the flag and the pointer are set. Otherwise curveId is
  // looked up, and a failed lookup passes null on.
  if (key->embedded && key->embeddedCurve != nullptr) {
    curve = key->embeddedCurve;
  } else {
    curve = g_AnimCurveManager.GetCurveFromID(key->curveId);
  }
  SetObjectOrMinusOne(result, curve);
}

// Accepts a curve object, or a number that is looked up as an id. A successful call leaves the key
// with one form: an embedded pointer with curveId -1, or an id with embeddedCurve null.
void CurveKey_SetCurve(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CCurveTrackKey>(self);
  if (key == nullptr || !RefuseIndex(&arguments[1])) return;
  CAnimCurve* curve = nullptr;
  if (QJObjectBase* object = ObjectOfKind(arguments[0], OBJECT_KIND_ANIMCURVE)) {
    curve = static_cast<CAnimCurve*>(object);
    // A curve whose id is -1 cannot be found again by number, so the key keeps the object itself.
    if (curve->id == -1) {
      key->embedded = true;
      key->embeddedCurve = curve;
      key->curveId = -1;
    } else {
      key->embedded = false;
      key->embeddedCurve = nullptr;
      key->curveId = curve->id;
    }
  } else {
    // An object of another kind also arrives here and is read as a number. The null test comes
    // before any field is written, so a bad id leaves the present curve attached.
    curve = g_AnimCurveManager.GetCurveFromID(INT32_RValue(&arguments[0]));
    if (curve == nullptr) {
      QJError("Invalid curve passed to curve property of keyframe channel");
      return;
    }
    key->embedded = false;
    key->embeddedCurve = nullptr;
    key->curveId = curve->id;
  }
  // The curve is not null on either path. The call matters most for an embedded curve, which the
  // key refers to by pointer.
  DeterminePotentialRoot(key, curve);
  key->SignalChange();
}

template <typename K>
void ValueKey_GetValue(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  K* key = KeyOf<K>(self);
  if (key == nullptr || !RefuseIndex(arguments)) return;
  SetReal(result, double(key->value));
}

// Writing a number detaches the curve, just as writing a colour does.
template <typename K>
void ValueKey_SetValue(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  K* key = KeyOf<K>(self);
  if (key == nullptr || !RefuseIndex(&arguments[1])) return;
  key->value = float(REAL_RValue_Ex(&arguments[0]));
  ClearCurve(key);
  key->SignalChange();
}

// Without an index, each read builds a new array of strings. With 3 events the valid indexes are 0
// to 2; with none, every index raises the error, while a read without an index gives an empty
// array.
void EventKey_GetEvents(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CMessageEventKey>(self);
  if (key == nullptr) return;
  const int count = int(key->events.size());
  if (HasIndex(arguments)) {
    const int32_t at = IndexValue(arguments);
    if (at < 0 || at >= count) {
      QJError("Trying to access entry %d in an array with %d elements", at, count);
      return;
    }
    SetText(result, key->events[size_t(at)].c_str());
    return;
  }
  SetNewArray(result, count,
              [&](int i, RValue* cell) { QJCreateString(cell, key->events[size_t(i)].c_str()); });
}

void EventKey_SetEvents(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  auto* key = KeyOf<CMessageEventKey>(self);
  if (key == nullptr) return;
  if (HasIndex(&arguments[1])) {
    QJError("Can't currently set an individual element of the events property");
    return;
  }
  bool failed = false;
  const RefDynamicArrayOfRValue* array = AssignedArray(arguments[0], "events", &failed);
  if (array == nullptr) return;
  const int length = ArrayLength(array);
  // The strings are copied into a local list first, so an entry of the wrong kind leaves the key's
  // events unchanged.
  std::vector<std::string> events;
  events.reserve(size_t(length));
  for (int i = 0; i < length; ++i) {
    const RValue& entry = array->m_Array[i];
    // Numbers are not converted to text. Null text is refused along with them, because a
    // std::string cannot be built from a null pointer.
    const char* text = entry.Kind() == VALUE_STRING ? RValue_StringText(&entry) : nullptr;
    if (text == nullptr) {
      QJError("Entry %d in array passed to events property is not a string", i);
      return;
    }
    events.emplace_back(text);
  }
  key->events = std::move(events);
  key->SignalChange();
}

// Each row ties a script name to its getter and setter. The script name "frame" stands for the
// field called key.
PropListEntry g_keyframeProperties[5] = {
    {"frame", Keyframe_GetFloat<&CKeyframeBase::key>, Keyframe_SetFloat<&CKeyframeBase::key>},
    {"length", Keyframe_GetFloat<&CKeyframeBase::length>, Keyframe_SetFloat<&CKeyframeBase::length>},
    {"stretch", Keyframe_GetBool<&CKeyframeBase::stretch>, Keyframe_SetBool<&CKeyframeBase::stretch>},
    {"disabled", Keyframe_GetBool<&CKeyframeBase::disabled>, Keyframe_SetBool<&CKeyframeBase::disabled>},
    {"channels", Keyframe_GetChannels, Keyframe_SetChannels},
};

// CHANNEL_ROW opens every key table below, so the channel is the first property of each key class.
#define CHANNEL_ROW \
  { "channel", Key_GetChannel, Key_SetChannel }
// Both accessors are built from the same K and field, so a row cannot read one member and write
// another. A field that is not an int32_t fails to compile.
#define INT_ROW(name, K, field) \
  { name, Key_GetInt<K, &K::field>, Key_SetInt<K, &K::field> }
#define CURVE_ROW \
  { "curve", CurveKey_GetCurve, CurveKey_SetCurve }

// The fallback list of SequenceKey_PropertyList, with the one property that all key classes share.
PropListEntry g_keyProperties[] = {CHANNEL_ROW};
PropListEntry g_graphicKeyProperties[] = {CHANNEL_ROW, INT_ROW("spriteIndex", CGraphicTrackKey, spriteIndex)};
PropListEntry g_instanceKeyProperties[] = {CHANNEL_ROW,
                                           INT_ROW("objectIndex", CInstanceTrackKey, objectIndex)};
PropListEntry g_particleKeyProperties[] = {
    CHANNEL_ROW, INT_ROW("particleSystemIndex", CParticleTrackKey, particleSystemIndex)};
PropListEntry g_sequenceKeyProperties[] = {CHANNEL_ROW,
                                           {"sequence", SequenceKey_GetSequence, SequenceKey_SetSequence}};
PropListEntry g_audioKeyProperties[] = {CHANNEL_ROW, INT_ROW("soundIndex", CAudioTrackKey, soundIndex),
                                        INT_ROW("emitterIndex", CAudioTrackKey, emitterIndex),
                                        INT_ROW("playbackMode", CAudioTrackKey, playbackMode)};
// The two alignment rows are views of one packed field, and each setter keeps the other's byte.
PropListEntry g_textKeyProperties[] = {
    CHANNEL_ROW,
    {"text", Key_GetText<CTextTrackKey, &CTextTrackKey::text>,
     Key_SetText<CTextTrackKey, &CTextTrackKey::text>},
    {"wrap", Key_GetBool<CTextTrackKey, &CTextTrackKey::wrap>,
     Key_SetBool<CTextTrackKey, &CTextTrackKey::wrap>},
    {"alignmentV", TextKey_GetAlignmentV, TextKey_SetAlignmentV},
    {"alignmentH", TextKey_GetAlignmentH, TextKey_SetAlignmentH},
    INT_ROW("fontIndex", CTextTrackKey, fontIndex),
};
PropListEntry g_spriteFramesKeyProperties[] = {CHANNEL_ROW,
                                               INT_ROW("imageIndex", CSpriteFramesTrackKey, imageIndex)};
PropListEntry g_boolKeyProperties[] = {CHANNEL_ROW,
                                       {"value", Key_GetBool<CBoolTrackKey, &CBoolTrackKey::value>,
                                        Key_SetBool<CBoolTrackKey, &CBoolTrackKey::value>}};
PropListEntry g_stringKeyProperties[] = {CHANNEL_ROW,
                                         {"value", Key_GetText<CStringTrackKey, &CStringTrackKey::value>,
                                          Key_SetText<CStringTrackKey, &CStringTrackKey::value>}};
// Both spellings use the same accessors, so they read and write one value.
PropListEntry g_colourKeyProperties[] = {CHANNEL_ROW,
                                         {"color", ColourKey_GetColour, ColourKey_SetColour},
                                         {"colour", ColourKey_GetColour, ColourKey_SetColour},
                                         CURVE_ROW};
PropListEntry g_realKeyProperties[] = {
    CHANNEL_ROW, {"value", ValueKey_GetValue<CRealTrackKey>, ValueKey_SetValue<CRealTrackKey>}, CURVE_ROW};
PropListEntry g_audioEffectKeyProperties[] = {
    CHANNEL_ROW,
    {"value", ValueKey_GetValue<CAudioEffectTrackKey>, ValueKey_SetValue<CAudioEffectTrackKey>},
    CURVE_ROW};
PropListEntry g_messageEventKeyProperties[] = {CHANNEL_ROW,
                                               {"events", EventKey_GetEvents, EventKey_SetEvents}};

#undef CHANNEL_ROW
#undef INT_ROW
#undef CURVE_ROW

}  // namespace
}  // namespace seqview

// Needs a store that is not null; KeyframeStore_AssignKeyframes instead reports a missing one with
// the caller's text.
void KeyframeStore_GetKeyframes(RValue& result, IKeyframeStore* store, const RValue* index) {
  seqview::GetStoreKeyframes(result, store, index);
}

void KeyframeStore_AssignKeyframes(IKeyframeStore* store, const RValue* arguments, const char* noStoreError) {
  seqview::AssignStoreKeyframes(store, arguments, noStoreError);
}

// Called from the store's constructor. The accessors get no store pointer here and find it from
// self at each call.
void KeyframeStore_AddKeyframesProperty(QJObjectBase* store) {
  store->SetProperty("keyframes", false, seqview::Store_GetKeyframes, seqview::Store_SetKeyframes,
                     MEMBER_DEFAULT);
}

// Returns a bare pointer. The table has no end row, so the caller has to know that there are 5
// rows.
PropListEntry* SequenceKeyframe_PropertyList() { return seqview::g_keyframeProperties; }

// An id without a case of its own gets the list that holds just the channel. The tables run from 1
// to 6 rows and carry no count, so a caller must know the length that goes with each id.
PropListEntry* SequenceKey_PropertyList(SequenceScriptClassId id) {
  switch (id) {
    case SEQ_CLASS_GRAPHIC_KEY:
      return seqview::g_graphicKeyProperties;
    case SEQ_CLASS_INSTANCE_KEY:
      return seqview::g_instanceKeyProperties;
    case SEQ_CLASS_PARTICLE_KEY:
      return seqview::g_particleKeyProperties;
    case SEQ_CLASS_SEQUENCE_KEY:
      return seqview::g_sequenceKeyProperties;
    case SEQ_CLASS_AUDIO_KEY:
      return seqview::g_audioKeyProperties;
    case SEQ_CLASS_TEXT_KEY:
      return seqview::g_textKeyProperties;
    case SEQ_CLASS_SPRITE_FRAMES_KEY:
      return seqview::g_spriteFramesKeyProperties;
    case SEQ_CLASS_BOOL_KEY:
      return seqview::g_boolKeyProperties;
    case SEQ_CLASS_STRING_KEY:
      return seqview::g_stringKeyProperties;
    case SEQ_CLASS_COLOUR_KEY:
      return seqview::g_colourKeyProperties;
    case SEQ_CLASS_REAL_KEY:
      return seqview::g_realKeyProperties;
    case SEQ_CLASS_AUDIO_EFFECT_KEY:
      return seqview::g_audioEffectKeyProperties;
    case SEQ_CLASS_MESSAGE_EVENT_KEY:
      return seqview::g_messageEventKeyProperties;
    default:
      return seqview::g_keyProperties;
  }
}
