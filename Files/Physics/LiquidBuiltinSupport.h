// What the liquid-particle built-ins share: the world with its prefixed
// missing-world error, number results and buffer arguments.
#pragma once

#include "Files/Buffer/BufferTable.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Physics/PhysicsWorld.h"

namespace liquid_builtins {

// The current room's world, or null after "<prefix> The current room does
// not have a physics world representation".
inline CPhysicsWorld* WorldOr(const char* prefix) {
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (world == nullptr) QJError("%s The current room does not have a physics world representation", prefix);
  return world;
}

inline void SetReal(RValue& result, double value) {
  FREE_RValue(&result);
  RValue_SetReal(&result, value);
}

// The live buffer of a handle argument, or null after "Illegal Buffer Index".
inline IBuffer* BufferOr(RValue* args, int index) {
  const int handle = QJGetRef(args, index, REFTYPE_BUFFER, BufferManager_GetBufferCount(), nullptr, true);
  IBuffer* buffer = GetIBuffer(handle);
  if (buffer == nullptr) QJError("Illegal Buffer Index");
  return buffer;
}

}  // namespace liquid_builtins
