/*
 * Gives scripts access to animation curves: finding, creating, destroying and testing them,
 * picking a channel by name or index, and evaluating a channel. Curves live in g_AnimCurveManager,
 * and the handlers answer with the curve, channel or point object itself, so a script can pass
 * that struct back in. Most handlers put a fallback number in the result first, then check the
 * argument count and the kind of object, and replace the fallback once they succeed. Any early
 * return therefore leaves a defined answer.
 */
#include "Files/Function/Resource/AnimCurveBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/AnimCurveManager.h"

namespace {

// The null test has to come before m_kind is read, since a value can be of object kind and hold no
// object. The static_casts in this file rely on this check having passed.
bool IsObjectOfKind(const RValue& value, int32_t kind) {
  return value.Kind() == VALUE_OBJECT && value.pObj != nullptr && value.pObj->m_kind == kind;
}

// The curve a struct or a handle names; null for a struct of another kind or
// an empty slot. A handle outside the table raises the argument error.
CAnimCurve* CurveArgument(RValue* arguments, int index) {
  if (arguments[index].Kind() == VALUE_OBJECT) {
    return IsObjectOfKind(arguments[index], OBJECT_KIND_ANIMCURVE)
               ? static_cast<CAnimCurve*>(arguments[index].pObj)
               : nullptr;
  }
  // The table's capacity is the bound for handles; a handle within it can still name an empty
  // slot, so callers must test for null.
  const int id = QJGetRef(arguments, index, REFTYPE_ANIMCURVE, g_AnimCurveManager.Capacity(), nullptr);
  return g_AnimCurveManager.GetCurveFromID(id);
}

// Releases what the result held before the object overwrites it; the handlers have usually stored
// a fallback number there by then.
void SetObjectResult(RValue& result, QJObjectBase* object) {
  FREE_RValue(&result);
  RValue_SetObject(&result, object);
}

void F_AnimcurveGet(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (argumentCount != 1) {
    QJError("animcurve_get() - requires a curve ID");
    return;
  }
  CAnimCurve* curve = CurveArgument(arguments, 0);
  if (curve == nullptr) {
    QJError("animcurve_get() - specified curve not valid");
    return;
  }
  SetObjectResult(result, curve);
}

// Answers the channel object, or -1. The second argument selects by name if it is a string and by
// index otherwise.
void F_AnimcurveGetChannel(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (argumentCount != 2) {
    QJError("animcurve_get_channel() - wrong number of arguments");
    return;
  }
  CAnimCurve* curve = nullptr;
  if (arguments[0].Kind() == VALUE_OBJECT) {
    if (!IsObjectOfKind(arguments[0], OBJECT_KIND_ANIMCURVE)) {
      QJError(
          "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
      return;
    }
    curve = static_cast<CAnimCurve*>(arguments[0].pObj);
  } else {
    // This path reads the handle as a plain integer instead of going through CurveArgument. An id
    // without a curve ends quietly with -1 below, whereas a struct of the wrong kind raises an
    // error.
    curve = g_AnimCurveManager.GetCurveFromID(QJGetInt32(arguments, 0));
  }
  if (curve == nullptr) return;
  if (arguments[1].Kind() == VALUE_STRING) {
    const char* name = QJGetString(arguments, 1);
    // The first channel with the name wins if there are duplicates, and empty slots are passed
    // over. An unknown name is no error: the result stays -1.
    for (CAnimCurveChannel* channel : curve->channels) {
      if (channel != nullptr && channel->name == name) {
        SetObjectResult(result, channel);
        return;
      }
    }
    return;
  }
  const int index = QJGetInt32(arguments, 1);
  // With three channels the indexes 0 to 2 pass, while -1 and 3 raise the error. The slot itself
  // may still be empty, which is checked separately.
  if (index < 0 || index >= int(curve->channels.size())) {
    QJError("animcurve_get_channel() - specified channel index out of range");
    return;
  }
  CAnimCurveChannel* channel = curve->channels[size_t(index)];
  if (channel == nullptr) {
    QJError("animcurve_get_channel() - specified channel is invalid");
    return;
  }
  SetObjectResult(result, channel);
}

// Finds the zero-based position of a named channel, by the same first-match search as
// animcurve_get_channel. Unlike there, a missing curve raises an error; an unknown name gives -1.
void F_AnimcurveGetChannelIndex(RValue& result, CInstance*, CInstance*, int argumentCount,
                                RValue* arguments) {
  SetRealResult(result, -1);
  if (argumentCount != 2) {
    QJError("animcurve_get_channel_index() - wrong number of arguments");
    return;
  }
  const CAnimCurve* curve = CurveArgument(arguments, 0);
  if (curve == nullptr) {
    QJError("animcurve_get_channel_index() - specified curve not valid");
    return;
  }
  if (arguments[1].Kind() != VALUE_STRING) {
    QJError("animcurve_get_channel_index() - second parameter must be the channel name");
    return;
  }
  const char* name = QJGetString(arguments, 1);
  // Empty slots are skipped but still counted, so the answer can be used directly as an index for
  // animcurve_get_channel. If slot 0 is empty and slot 1 matches, the answer is 1.
  for (size_t i = 0; i < curve->channels.size(); ++i) {
    if (curve->channels[i] != nullptr && curve->channels[i]->name == name) {
      SetRealResult(result, double(i));
      return;
    }
  }
}

void F_AnimcurveChannelEvaluate(RValue& result, CInstance*, CInstance*, int argumentCount,
                                RValue* arguments) {
  SetRealResult(result, 0);
  if (argumentCount != 2) {
    QJError("animcurve_channel_evaluate() - wrong number of arguments");
    return;
  }
  // Takes a channel struct, not a curve or a handle; without this check the cast below could treat
  // another kind of object as a channel.
  if (!IsObjectOfKind(arguments[0], OBJECT_KIND_ANIMCURVE_CHANNEL)) {
    QJError("animcurve_channel_evaluate() - first parameter is not valid animation curve channel");
    return;
  }
  auto* channel = static_cast<CAnimCurveChannel*>(arguments[0].pObj);
  SetRealResult(result, double(channel->Evaluate(QJGetFloat(arguments, 1))));
}

void F_AnimcurveCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, -1);
  CAnimCurve* curve = g_AnimCurveManager.GetNewCurve();
  if (curve == nullptr) {
    QJError("animcurve_create() - could not create new curve");
    return;
  }
  SetObjectResult(result, curve);
}

// Frees a curve named by struct or handle. The result is -1 on success as well as on failure, so
// it does not tell a script whether the curve was freed.
void F_AnimcurveDestroy(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (argumentCount != 1) {
    QJError("animcurve_destroy() - requires a curve ID or object");
    return;
  }
  CAnimCurve* curve = CurveArgument(arguments, 0);
  // A struct can be a curve and yet not be one the manager counts as live, so a non-null pointer
  // is not enough to free it.
  if (curve == nullptr || !g_AnimCurveManager.IsLiveCurve(curve)) {
    QJError("animcurve_destroy() - specified curve not valid");
    return;
  }
  // Curves that came with the game's data file are refused; the others can be freed at run time.
  if (curve->fromDataFile) {
    QJError("animcurve_destroy() - can't delete a curve created in the IDE");
    return;
  }
  g_AnimCurveManager.FreeCurve(curve);
}

// Never an argument error for a value of the wrong kind: it just is no curve.
void F_AnimcurveExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (argumentCount != 1) {
    QJError("animcurve_exists() - requires an animcurve ID or struct");
    return;
  }
  // A struct has to be both a curve and live in the manager; a curve struct that is no longer live
  // answers 0. The -1 is kept for a wrong argument count.
  bool exists = false;
  if (arguments[0].Kind() == VALUE_OBJECT) {
    exists = IsObjectOfKind(arguments[0], OBJECT_KIND_ANIMCURVE) &&
             g_AnimCurveManager.IsLiveCurve(static_cast<CAnimCurve*>(arguments[0].pObj));
  } else {
    exists = AnimCurve_Exists(QJGetRef(arguments, 0, REFTYPE_ANIMCURVE, 0, nullptr, true, true));
  }
  SetRealResult(result, exists ? 1 : 0);
}

// The new channel is not attached to a curve here, nor handed to the curve manager.
void F_AnimcurveChannelNew(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetObjectResult(result, new CAnimCurveChannel());
}

void F_AnimcurvePointNew(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetObjectResult(result, new CCurvePoint());
}

}  // namespace

// The number after each handler equals the argument count that handler expects, so change the two
// together.
void InitAnimCurveFunctions() {
  Function_Add("animcurve_get", F_AnimcurveGet, 1, true);
  Function_Add("animcurve_get_channel", F_AnimcurveGetChannel, 2, true);
  Function_Add("animcurve_get_channel_index", F_AnimcurveGetChannelIndex, 2, true);
  Function_Add("animcurve_channel_evaluate", F_AnimcurveChannelEvaluate, 2, true);
  Function_Add("animcurve_create", F_AnimcurveCreate, 0, true);
  Function_Add("animcurve_destroy", F_AnimcurveDestroy, 1, true);
  Function_Add("animcurve_exists", F_AnimcurveExists, 1, true);
  Function_Add("animcurve_channel_new", F_AnimcurveChannelNew, 0, true);
  Function_Add("animcurve_point_new", F_AnimcurvePointNew, 0, true);
}
