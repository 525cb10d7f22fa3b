// What every layer built-in reads the same way: the room it acts on, a layer
// named by a text or by a layer handle, an element named by its id, and the
// layer handle it answers with.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"

class CLayer;
class CLayerElementBase;
class CRoom;

// The target room of the layer built-ins (CLayerManager::GetTargetRoomObj);
// null when there is none.
CRoom* LayerTargetRoom();

// The layer the argument names in room: a string names the first layer of
// that name in the room's order, letter case ignored (unnamed layers never
// match); anything else is read as a layer handle, where a reference of
// another kind, undefined, a struct or a method raises "%s argument %d
// incorrect type (%s) expecting a %s" and a plain number is the id. Null
// when there is no room or no such layer.
CLayer* LayerArgument(CRoom* room, RValue* arguments, int index);

// The element whose id the argument holds (any number, or the low 32 bits of
// any reference), when it is of that kind; null otherwise or without a room.
CLayerElementBase* LayerElementArgument(CRoom* room, RValue* arguments, int index, int32_t kind);

// False, after raising `text` as a script error, when the count differs.
bool LayerCountIs(int argumentCount, int expected, const char* text);

// The same with the text "<name>() - wrong number of arguments".
bool CountNamedIs(int argumentCount, int expected, const char* name);

inline RValue LayerHandle(int32_t id) {
  RValue value;
  RValue_SetRef(&value, REFTYPE_LAYER, id);
  return value;
}
// result becomes the handle of layer id (-1: the no-layer handle).
void SetLayerHandleResult(RValue& result, int32_t id);
