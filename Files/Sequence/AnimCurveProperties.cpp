/*
 * Gives scripts access to curves, channels and points through tables of getter and setter pairs.
 * Every handler first checks that self is an object of the expected kind and does nothing when it
 * is not. A setter finds the value in arguments[0] and the index in arguments[1], while a getter's
 * arguments pointer is the index itself. After a write, the setter either stamps the object or
 * drops the channel's cache, so that cached points do not outlive the data they came from.
 */
#include "Files/Sequence/AnimCurveProperties.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/Collector.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// Handlers receive self as a CInstance, so the pointer is first viewed as the common base to read
// its m_kind. Null or an object of another kind gives null, which the handlers take as a reason to
// return.
template <typename T, int32_t Kind>
T* ObjectOf(CInstance* self) {
  auto* object = reinterpret_cast<QJObjectBase*>(self);
  return object != nullptr && object->m_kind == Kind ? static_cast<T*>(object) : nullptr;
}
CAnimCurve* CurveOf(CInstance* self) { return ObjectOf<CAnimCurve, OBJECT_KIND_ANIMCURVE>(self); }
CAnimCurveChannel* ChannelOf(CInstance* self) {
  return ObjectOf<CAnimCurveChannel, OBJECT_KIND_ANIMCURVE_CHANNEL>(self);
}
CCurvePoint* PointOf(CInstance* self) { return ObjectOf<CCurvePoint, OBJECT_KIND_ANIMCURVE_POINT>(self); }

// Having no index takes two forms: a null pointer, or a value holding the ARRAY_INDEX_NO_INDEX
// marker.
bool HasIndex(const RValue* index) { return index != nullptr && index->v64 != int64_t(ARRAY_INDEX_NO_INDEX); }

// False (with the error raised) when a scalar property is given an index.
bool RefuseIndex(const RValue* index) {
  if (!HasIndex(index)) return true;
  QJError("trying to index a property which is not an array");
  return false;
}

// The whole list as a new array, or element `index` of it.
template <typename T>
void GetList(RValue& result, const std::vector<T*>& list, const RValue* index) {
  const int count = int(list.size());
  if (HasIndex(index)) {
    const int at = int(index->v64);
    if (at < 0 || at >= count) {
      QJError("Trying to access entry %d in an array with %d elements", at, count);
      return;
    }
    // Released only after the range check, so a bad index leaves the result as it was.
    FREE_RValue(&result);
    RValue_SetObject(&result, list[size_t(at)]);
    return;
  }
  // Only the array is new; its elements are the same objects the list holds. A script that changes
  // the array's slots does not alter the list until it assigns the array back, but a change to an
  // element is seen at once.
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(count);
  array->m_Owner = g_CurrentArrayOwner;
  for (int i = 0; i < count; ++i) RValue_SetObject(&array->m_Array[i], list[size_t(i)]);
  FREE_RValue(&result);
  RValue_SetArray(&result, array);
}

// The list becomes the array's elements when each is an object of Kind;
// false (nothing changed) when the value is no array or an error was raised.
template <typename T, int32_t Kind>
bool SetList(std::vector<T*>& list, const RValue* arguments, const char* property, const char* element) {
  if (HasIndex(&arguments[1])) {
    QJError("Can't currently set an individual element of the %s property", property);
    return false;
  }
  // A value that is not an array is dropped without an error, whereas a wrong element below raises
  // one.
  if (arguments[0].Kind() != VALUE_ARRAY) return false;
  const RefDynamicArrayOfRValue* array = arguments[0].pRefArray;
  const int length = array != nullptr ? array->m_length : 0;
  // An empty array may have no storage, so null is refused only from length 1 on.
  if (length >= 1 && array->m_Array == nullptr) {
    QJError("Invalid array passed to %s property", property);
    return false;
  }
  // All entries are checked before the list is touched: if entry 2 of 3 is wrong, the old list
  // stays whole.
  for (int i = 0; i < length; ++i) {
    const RValue& entry = array->m_Array[i];
    if (entry.Kind() != VALUE_OBJECT || entry.pObj == nullptr || entry.pObj->m_kind != Kind) {
      QJError("Entry %d in array passed to %s property is not %s", i, property, element);
      return false;
    }
  }
  // A length of 0 gets here too and empties the list.
  list.assign(size_t(length), nullptr);
  for (int i = 0; i < length; ++i) list[size_t(i)] = static_cast<T*>(array->m_Array[i].pObj);
  return true;
}

void GetName(RValue& result, const std::string& name) {
  FREE_RValue(&result);
  QJCreateString(&result, name.c_str());
}

// Reads the value as text (any kind converts) into name.
void SetName(std::string& name, RValue* arguments) { name = QJGetString(arguments, 0); }

void Curve_GetName(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CAnimCurve* curve = CurveOf(self);
  if (curve == nullptr || !RefuseIndex(arguments)) return;
  GetName(result, curve->name);
}

// The curve first settles its own dirtiness, so the new stamp lands on top.
void Curve_SetName(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CAnimCurve* curve = CurveOf(self);
  if (curve == nullptr || arguments == nullptr || !RefuseIndex(&arguments[1])) return;
  SetName(curve->name, arguments);
  curve->IsDirty(curve->changeIndex);
  curve->SignalChange();
}

void Curve_GetChannels(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CAnimCurve* curve = CurveOf(self);
  if (curve != nullptr) GetList(result, curve->channels, arguments);
}

void Curve_SetChannels(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CAnimCurve* curve = CurveOf(self);
  if (curve == nullptr || arguments == nullptr) return;
  if (!SetList<CAnimCurveChannel, OBJECT_KIND_ANIMCURVE_CHANNEL>(curve->channels, arguments, "channels",
                                                                 "an animation curve channel")) {
    return;
  }
  // Runs only for an accepted array, when the curve already holds its new channels, so each holder
  // and child pair reported here exists.
  for (CAnimCurveChannel* channel : curve->channels) DeterminePotentialRoot(curve, channel);
  curve->IsDirty(curve->changeIndex);
  curve->SignalChange();
}

void Channel_GetName(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CAnimCurveChannel* channel = ChannelOf(self);
  if (channel == nullptr || !RefuseIndex(arguments)) return;
  GetName(result, channel->name);
}

// The cache is brought up to date before the stamp, so the rename alone
// does not make it look stale.
void Channel_SetName(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CAnimCurveChannel* channel = ChannelOf(self);
  if (channel == nullptr || arguments == nullptr || !RefuseIndex(&arguments[1])) return;
  SetName(channel->name, arguments);
  int count = 0;
  // Called for its effect on the cache; the points and the count it gives back are not used.
  channel->GetCachedPoints(&count);
  channel->SignalChange();
}

// One body serves both type and iterations. The member pointer picks the field at compile time,
// and the integer is widened to the real number that scripts see.
template <int32_t CAnimCurveChannel::*Field>
void Channel_GetNumber(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CAnimCurveChannel* channel = ChannelOf(self);
  if (channel == nullptr || !RefuseIndex(arguments)) return;
  FREE_RValue(&result);
  RValue_SetReal(&result, double(channel->*Field));
}

// Not range-checked here: an unknown type reads as linear, and iterations
// are limited when the cache is built.
template <int32_t CAnimCurveChannel::*Field>
void Channel_SetNumber(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CAnimCurveChannel* channel = ChannelOf(self);
  if (channel == nullptr || arguments == nullptr || !RefuseIndex(&arguments[1])) return;
  channel->*Field = INT32_RValue(&arguments[0]);
  // The cached points were made with the old value, so the cache is dropped instead of being
  // refreshed first as in Channel_SetName.
  channel->InvalidateCache();
}

void Channel_GetPoints(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CAnimCurveChannel* channel = ChannelOf(self);
  if (channel != nullptr) GetList(result, channel->points, arguments);
}

void Channel_SetPoints(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CAnimCurveChannel* channel = ChannelOf(self);
  if (channel == nullptr || arguments == nullptr) return;
  if (!SetList<CCurvePoint, OBJECT_KIND_ANIMCURVE_POINT>(channel->points, arguments, "points", "a point"))
    return;
  for (CCurvePoint* point : channel->points) DeterminePotentialRoot(channel, point);
  // Comes after the list has been replaced, so the next build of the cache sees the new points.
  channel->InvalidateCache();
}

template <float CCurvePoint::*Field>
void Point_GetNumber(RValue& result, CInstance* self, CInstance*, int, RValue* arguments) {
  CCurvePoint* point = PointOf(self);
  if (point == nullptr || !RefuseIndex(arguments)) return;
  FREE_RValue(&result);
  RValue_SetReal(&result, double(point->*Field));
}

template <float CCurvePoint::*Field>
void Point_SetNumber(RValue&, CInstance* self, CInstance*, int, RValue* arguments) {
  CCurvePoint* point = PointOf(self);
  if (point == nullptr || arguments == nullptr || !RefuseIndex(&arguments[1])) return;
  // Scripts hold doubles and points hold floats, so a script that writes 0.1 reads back about
  // 0.100000001.
  point->*Field = float(REAL_RValue_Ex(&arguments[0]));
  // Nothing stops two channels from listing the same point, and this handler knows neither of
  // them, so it stamps the point instead of dropping a channel's cache.
  point->SignalChange();
}

// Each row is a name, a getter and a setter. The size comes from the header, so a new row needs a
// larger constant: too many rows do not compile, and too few leave empty rows at the end.
PropListEntry g_curveProperties[kAnimCurveProperties] = {
    {"name", Curve_GetName, Curve_SetName},
    {"channels", Curve_GetChannels, Curve_SetChannels},
};
PropListEntry g_channelProperties[kAnimCurveChannelProperties] = {
    {"name", Channel_GetName, Channel_SetName},
    {"type", Channel_GetNumber<&CAnimCurveChannel::type>, Channel_SetNumber<&CAnimCurveChannel::type>},
    {"iterations", Channel_GetNumber<&CAnimCurveChannel::iterations>,
     Channel_SetNumber<&CAnimCurveChannel::iterations>},
    {"points", Channel_GetPoints, Channel_SetPoints},
};
// The loader also fills inX, inValue, outX and outValue, but they have no row here.
PropListEntry g_pointProperties[kCurvePointProperties] = {
    {"posx", Point_GetNumber<&CCurvePoint::x>, Point_SetNumber<&CCurvePoint::x>},
    {"value", Point_GetNumber<&CCurvePoint::value>, Point_SetNumber<&CCurvePoint::value>},
};

}  // namespace

// The tables are local to this file and are reached through these functions. The returned pointer
// carries no length, so a caller has to pair it with the matching constant from the header.
PropListEntry* AnimCurve_Properties() { return g_curveProperties; }
PropListEntry* AnimCurveChannel_Properties() { return g_channelProperties; }
PropListEntry* CurvePoint_Properties() { return g_pointProperties; }
