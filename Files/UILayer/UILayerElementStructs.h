// The struct form of UI layer elements: the "type" of each kind, its keys
// with their defaults and required ones, the flex keys all kinds share with
// the anchor names, and what each element writes back.
#pragma once

#include <cstdint>

#include "Files/UILayer/UILayerElement.h"

class QJObjectBase;
struct RValue;

namespace kz::uilayer {

struct EnumConstant {
  const char* name;
  int32_t value;
};
// "TopLeft" 0 ... "BottomRight" 8, "Custom" 9.
extern const EnumConstant g_originNames[10];

// Reads an element struct into creation parameters; a missing required key,
// an unknown type or anchor name, a member no reader took, and values of the
// wrong kind raise script errors (and nothing is kept then).
ElementParams ReadElementStruct(QJObjectBase* object);

// The members every kind writes: "flexVisible", "flexAnchor" and the five
// stretch and tile flags. An anchor without a name raises an error after
// "flexVisible".
void SerialiseFlexProperties(QJObjectBase* object, const InstanceFlexProperties& props);

}  // namespace kz::uilayer
