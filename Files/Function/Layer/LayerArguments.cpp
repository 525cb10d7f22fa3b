/*
 * Turns raw script arguments into rooms, layers and elements for the layer built-ins, and checks
 * argument counts. A lookup that finds nothing answers null, while a wrong count raises a script
 * error and answers false, so the caller returns early in both cases.
 */
#include "Files/Function/Layer/LayerArguments.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Room/LayerManager.h"

CRoom* LayerTargetRoom() { return CLayerManager::GetTargetRoomObj(); }

CLayer* LayerArgument(CRoom* room, RValue* arguments, int index) {
  // Tested before the argument is read, so without a room even an argument of the wrong kind
  // raises nothing.
  if (room == nullptr) return nullptr;
  if (arguments[index].Kind() == VALUE_STRING)
    return CLayerManager::GetLayerFromName(room, QJGetString(arguments, index));
  // Any id is accepted: the room's layer map is the range check.
  const int id = QJGetRef(arguments, index, REFTYPE_LAYER, -1, nullptr, true);
  return CLayerManager::GetLayerFromID(room, id);
}

CLayerElementBase* LayerElementArgument(CRoom* room, RValue* arguments, int index, int32_t kind) {
  if (room == nullptr) return nullptr;
  CLayerElementBase* element = CLayerManager::GetElementFromID(room, QJGetInt32(arguments, index));
  return element != nullptr && element->m_type == kind ? element : nullptr;
}

void SetLayerHandleResult(RValue& result, int32_t id) {
  // Releases whatever result held before the handle overwrites it; handlers may set the result
  // twice.
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_LAYER, id);
}

bool LayerCountIs(int argumentCount, int expected, const char* text) {
  if (argumentCount == expected) return true;
  QJError("%s", text);
  return false;
}

bool CountNamedIs(int argumentCount, int expected, const char* name) {
  if (argumentCount == expected) return true;
  QJError("%s() - wrong number of arguments", name);
  return false;
}
