// The handlers InitResourceFunctions registers, one declaration per built-in.
#pragma once

// Forward declarations are enough, because the signatures use these types only through references
// and pointers. A handler's source file must include the full RValue definition if it looks inside
// one.
struct RValue;
class CInstance;

// Gives every declaration the one signature that the registration tables store, so a handler
// cannot drift from it unnoticed. A definition with other parameters would be a separate overload,
// leaving the declared one undefined at link time. The macro has no semicolon of its own, so each
// use supplies it, and it is undefined at the end to keep the name out of including files.
#define RESOURCE_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)

// Asset lookup (AssetBuiltins.cpp).
RESOURCE_BUILTIN(F_AssetGetIndex);
RESOURCE_BUILTIN(F_AssetGetType);
RESOURCE_BUILTIN(F_AssetGetIds);

// Paths (PathBuiltins.cpp).
RESOURCE_BUILTIN(F_PathExists);
RESOURCE_BUILTIN(F_PathGetName);
RESOURCE_BUILTIN(F_PathGetLength);
RESOURCE_BUILTIN(F_PathGetKind);
RESOURCE_BUILTIN(F_PathGetClosed);
RESOURCE_BUILTIN(F_PathGetPrecision);
RESOURCE_BUILTIN(F_PathGetNumber);
RESOURCE_BUILTIN(F_PathGetPointX);
RESOURCE_BUILTIN(F_PathGetPointY);
RESOURCE_BUILTIN(F_PathGetPointSpeed);
RESOURCE_BUILTIN(F_PathGetX);
RESOURCE_BUILTIN(F_PathGetY);
RESOURCE_BUILTIN(F_PathGetSpeed);
// The path setters leave result unnamed and untouched, so a script sees whatever the caller put
// there beforehand.
RESOURCE_BUILTIN(F_PathSetKind);
RESOURCE_BUILTIN(F_PathSetClosed);
RESOURCE_BUILTIN(F_PathSetPrecision);
RESOURCE_BUILTIN(F_PathAdd);
RESOURCE_BUILTIN(F_PathDuplicate);
RESOURCE_BUILTIN(F_PathAssign);
RESOURCE_BUILTIN(F_PathAppend);
RESOURCE_BUILTIN(F_PathDelete);
RESOURCE_BUILTIN(F_PathAddPoint);
// Reads arguments 0 to 4 without looking at argumentCount, so its row in the table must keep the
// count 5. The other path and object handlers depend on their registered counts in the same way.
RESOURCE_BUILTIN(F_PathInsertPoint);
RESOURCE_BUILTIN(F_PathChangePoint);
RESOURCE_BUILTIN(F_PathDeletePoint);
RESOURCE_BUILTIN(F_PathClearPoints);
RESOURCE_BUILTIN(F_PathReverse);
RESOURCE_BUILTIN(F_PathMirror);
RESOURCE_BUILTIN(F_PathFlip);
RESOURCE_BUILTIN(F_PathRotate);
RESOURCE_BUILTIN(F_PathRescale);
RESOURCE_BUILTIN(F_PathShift);

// Scripts (ScriptBuiltins.cpp).
RESOURCE_BUILTIN(F_ScriptExists);
RESOURCE_BUILTIN(F_ScriptGetName);
RESOURCE_BUILTIN(F_ScriptExecute);
RESOURCE_BUILTIN(F_ScriptExecuteExt);

// Timelines (TimelineBuiltins.cpp).
RESOURCE_BUILTIN(F_TimelineExists);
RESOURCE_BUILTIN(F_TimelineGetName);
RESOURCE_BUILTIN(F_TimelineAdd);
RESOURCE_BUILTIN(F_TimelineDelete);
RESOURCE_BUILTIN(F_TimelineMomentClear);
RESOURCE_BUILTIN(F_TimelineClear);
RESOURCE_BUILTIN(F_TimelineMomentAddScript);
RESOURCE_BUILTIN(F_TimelineSize);
RESOURCE_BUILTIN(F_TimelineMaxMoment);

// Objects (ObjectBuiltins.cpp).
RESOURCE_BUILTIN(F_ObjectExists);
RESOURCE_BUILTIN(F_ObjectGetName);
RESOURCE_BUILTIN(F_ObjectGetSprite);
RESOURCE_BUILTIN(F_ObjectGetSolid);
RESOURCE_BUILTIN(F_ObjectGetVisible);
RESOURCE_BUILTIN(F_ObjectGetPersistent);
RESOURCE_BUILTIN(F_ObjectGetMask);
RESOURCE_BUILTIN(F_ObjectGetParent);
RESOURCE_BUILTIN(F_ObjectGetPhysics);
// Takes the object first and the possible ancestor second; swapping them asks the opposite
// question.
RESOURCE_BUILTIN(F_ObjectIsAncestor);
RESOURCE_BUILTIN(F_ObjectSetSprite);
RESOURCE_BUILTIN(F_ObjectSetSolid);
RESOURCE_BUILTIN(F_ObjectSetVisible);
RESOURCE_BUILTIN(F_ObjectSetPersistent);
RESOURCE_BUILTIN(F_ObjectSetMask);

// Asset tags (AssetTagBuiltins.cpp).
RESOURCE_BUILTIN(F_TagGetAssetIds);
RESOURCE_BUILTIN(F_TagGetAssets);
RESOURCE_BUILTIN(F_AssetGetTags);
RESOURCE_BUILTIN(F_AssetAddTags);
RESOURCE_BUILTIN(F_AssetRemoveTags);
RESOURCE_BUILTIN(F_AssetHasTags);
RESOURCE_BUILTIN(F_AssetHasAnyTag);
RESOURCE_BUILTIN(F_AssetClearTags);

// Rooms (RoomBuiltins.cpp, RoomInfo.cpp).
RESOURCE_BUILTIN(F_RoomExists);
RESOURCE_BUILTIN(F_RoomGetName);
RESOURCE_BUILTIN(F_RoomGetInfo);
RESOURCE_BUILTIN(F_RoomSetWidth);
RESOURCE_BUILTIN(F_RoomSetHeight);
RESOURCE_BUILTIN(F_RoomSetPersistent);
RESOURCE_BUILTIN(F_RoomSetViewport);
RESOURCE_BUILTIN(F_RoomGetViewport);
RESOURCE_BUILTIN(F_RoomSetViewEnabled);
RESOURCE_BUILTIN(F_RoomGetCamera);
RESOURCE_BUILTIN(F_RoomSetCamera);
RESOURCE_BUILTIN(F_RoomAdd);
RESOURCE_BUILTIN(F_RoomDuplicate);
RESOURCE_BUILTIN(F_RoomAssign);
RESOURCE_BUILTIN(F_RoomInstanceAdd);
RESOURCE_BUILTIN(F_RoomInstanceClear);

// Effects and layer effects (EffectBuiltins.cpp).
RESOURCE_BUILTIN(F_FXCreate);
RESOURCE_BUILTIN(F_FXGetName);
RESOURCE_BUILTIN(F_FXGetParameterNames);
RESOURCE_BUILTIN(F_FXGetParameter);
RESOURCE_BUILTIN(F_FXGetParameters);
RESOURCE_BUILTIN(F_FXGetSingleLayer);
RESOURCE_BUILTIN(F_FXSetParameter);
RESOURCE_BUILTIN(F_FXSetParameters);
RESOURCE_BUILTIN(F_FXSetSingleLayer);
RESOURCE_BUILTIN(F_LayerSetFX);
RESOURCE_BUILTIN(F_LayerGetFX);
RESOURCE_BUILTIN(F_LayerClearFX);
RESOURCE_BUILTIN(F_LayerEnableFX);
// A new handler needs three things that agree: a declaration in this list, a definition with the
// same signature, and a row in the registration tables. Without the row, it compiles but no script
// name leads to it.
RESOURCE_BUILTIN(F_LayerFXIsEnabled);

#undef RESOURCE_BUILTIN
