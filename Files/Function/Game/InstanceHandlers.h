// The handlers of the instance built-ins, for their registration.
#pragma once

#include "Files/Code/RValue.h"

class CInstance;

#define INSTANCE_BUILTIN(name)                                                     \
  void name([[maybe_unused]] RValue& result, [[maybe_unused]] CInstance* self,     \
            [[maybe_unused]] CInstance* other, [[maybe_unused]] int argumentCount, \
            [[maybe_unused]] RValue* arguments)

INSTANCE_BUILTIN(F_InstanceFind);
INSTANCE_BUILTIN(F_InstanceExists);
// instance_exists from compiled code on an instance id given as a number: the
// instance looked up by its id, without the general target walk.
bool Q_InstanceExists(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                      RValue** arguments);
INSTANCE_BUILTIN(F_InstanceNumber);
INSTANCE_BUILTIN(F_InstancePosition);
INSTANCE_BUILTIN(F_InstancePositionList);
INSTANCE_BUILTIN(F_InstanceNearest);
INSTANCE_BUILTIN(F_InstanceFurthest);
INSTANCE_BUILTIN(F_InstancePlace);
INSTANCE_BUILTIN(F_InstancePlaceList);
INSTANCE_BUILTIN(F_InstanceCreateDepth);
INSTANCE_BUILTIN(F_InstanceCreateLayer);
INSTANCE_BUILTIN(F_InstanceCopy);
INSTANCE_BUILTIN(F_InstanceDestroy);
INSTANCE_BUILTIN(F_InstanceChange);
INSTANCE_BUILTIN(F_InstanceIdGet);
INSTANCE_BUILTIN(F_PositionEmpty);
INSTANCE_BUILTIN(F_PositionMeeting);
INSTANCE_BUILTIN(F_PositionDestroy);
INSTANCE_BUILTIN(F_PositionChange);
