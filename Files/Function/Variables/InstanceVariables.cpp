/*
 * Reads and assigns an instance's built-in variables for scripts. kInstanceVariables at the end
 * pairs each name with a getter and, where assignment is served, a setter;
 * InstanceVariables_Install hands that table over. A routine first passes its self through
 * InstanceOf, then reads or writes the CInstance, with the script's value travelling in the RValue
 * both ways. Plain fields share templates, while values tied to other state go through instance
 * methods, the collision tree, the layer manager or the depth-change list. Path and timeline
 * values sit in a separate record, which may be absent.
 */
#include "Files/Function/Variables/InstanceVariables.h"

#include <cstring>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefTypes.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Function/Variables/BuiltInVariableTable.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Support/NumberCasts.h"
#include "Files/Variable/BuiltInVariableValues.h"

namespace {

// Compiled code hands these routines instances only; anything else (a struct
// reaching an instance id through the interpreter) reads undefined and
// ignores assignments rather than being taken for an instance.
CInstance* InstanceOf(CInstance* self) {
  // The null test comes first, since m_kind cannot be read through a null pointer. Callers must
  // handle a null result before touching a field.
  return self != nullptr && self->m_kind == OBJECT_KIND_INSTANCE ? self : nullptr;
}

// A getter body must return by itself, as nothing follows it. Macro arguments split at commas
// outside parentheses, and braces do not protect them, so a body holding int a, b; would not
// expand.
#define INSTANCE_GETTER(name, body)                          \
  bool name(CInstance* self, int, RValue* value) {           \
    CInstance* instance = InstanceOf(self);                  \
    if (instance == nullptr) return BuiltInUndefined(value); \
    body;                                                    \
  }
// A setter body may fall off its end, because return true follows. A non-instance gets the same
// answer, so its assignment is dropped quietly.
#define INSTANCE_SETTER(name, body)                \
  bool name(CInstance* self, int, RValue* value) { \
    CInstance* instance = InstanceOf(self);        \
    if (instance == nullptr) return true;          \
    body;                                          \
    return true;                                   \
  }

// A single-precision field read as a real and, for the plain ones, assigned.
template <float CInstance::*field>
bool GetInstanceFloat(CInstance* self, int, RValue* value) {
  CInstance* instance = InstanceOf(self);
  if (instance == nullptr) return BuiltInUndefined(value);
  return BuiltInReal(value, instance->*field);
}

template <float CInstance::*field>
bool SetInstanceFloat(CInstance* self, int, RValue* value) {
  CInstance* instance = InstanceOf(self);
  // Stores the number and nothing else. A variable whose change must reach other state needs its
  // own setter, as x has with SetPosition and depth with the re-sort list.
  if (instance != nullptr) instance->*field = BuiltInSingle(value);
  return true;
}

template <uint32_t flag>
bool GetInstanceFlag(CInstance* self, int, RValue* value) {
  CInstance* instance = InstanceOf(self);
  if (instance == nullptr) return BuiltInUndefined(value);
  return BuiltInFlag(value, instance->Is(flag));
}

// visible and persistent: any value not rounding to 0 sets the flag (so -1 does).
template <uint32_t flag>
bool SetInstanceFlagNonZero(CInstance* self, int, RValue* value) {
  CInstance* instance = InstanceOf(self);
  if (instance == nullptr) return true;
  // Rounding comes before the test, so 0.3 clears the flag while 0.8 sets it. The masks leave the
  // other bits of i_flags alone.
  if (BuiltInRoundedSingle(value) != 0)
    instance->i_flags |= flag;
  else
    instance->i_flags &= ~flag;
  return true;
}

// The timeline flags: only a value rounding above 0 sets them (so -1 clears).
template <uint32_t flag>
bool SetInstanceFlagPositive(CInstance* self, int, RValue* value) {
  CInstance* instance = InstanceOf(self);
  if (instance == nullptr) return true;
  if (BuiltInRounded(value) > 0)
    instance->i_flags |= flag;
  else
    instance->i_flags &= ~flag;
  return true;
}

// SetPosition takes both coordinates, so each axis passes the other's current value to keep it.
// The motion setters use methods because hspeed and vspeed describe the same movement as speed and
// direction; the getters read the four fields directly and rely on those methods to keep them in
// step.
INSTANCE_SETTER(SV_X, instance->SetPosition(BuiltInSingle(value), instance->i_y))
INSTANCE_SETTER(SV_Y, instance->SetPosition(instance->i_x, BuiltInSingle(value)))
INSTANCE_SETTER(SV_HSpeed, instance->SetHspeed(BuiltInSingle(value)))
INSTANCE_SETTER(SV_VSpeed, instance->SetVspeed(BuiltInSingle(value)))
INSTANCE_SETTER(SV_Direction, instance->SetDirection(BuiltInSingle(value)))
INSTANCE_SETTER(SV_Speed, instance->SetSpeed(BuiltInSingle(value)))

INSTANCE_GETTER(GV_ObjectIndex, return BuiltInRef(value, REFTYPE_OBJECT, instance->i_objindex))

// A plain script object dressed as an instance (the prototype) has no id.
bool GV_Id(CInstance* self, int, RValue* value) {
  CInstance* instance = InstanceOf(self);
  if (instance == nullptr) return BuiltInUndefined(value);
  // m_class may be null and strcmp needs a real string, so the pointer is tested first. The
  // prototype answers a plain real -1, other instances a reference made from i_id.
  if (instance->m_class != nullptr && std::strcmp(instance->m_class, "Object") == 0)
    return BuiltInReal(value, -1);
  return BuiltInRef(value, REFTYPE_INSTANCE, instance->i_id);
}

// An index outside 0 to kInstanceAlarmCount - 1 becomes 0, so both -1 and kInstanceAlarmCount mean
// alarm 0. Getter and setter share this, so such an index reads back the alarm it wrote.
int AlarmOf(int arrayIndex) { return arrayIndex >= 0 && arrayIndex < kInstanceAlarmCount ? arrayIndex : 0; }

bool GV_Alarm(CInstance* self, int arrayIndex, RValue* value) {
  CInstance* instance = InstanceOf(self);
  if (instance == nullptr) return BuiltInUndefined(value);
  return BuiltInReal(value, instance->GetTimer(AlarmOf(arrayIndex)));
}

bool SV_Alarm(CInstance* self, int arrayIndex, RValue* value) {
  CInstance* instance = InstanceOf(self);
  if (instance != nullptr) instance->SetTimer(AlarmOf(arrayIndex), TruncToInt32(BuiltInNumber(value)));
  return true;
}

// A solid instance must be in the collision tree; a non-solid one leaves it
// unless every instance is kept there or its object collides anyway.
INSTANCE_SETTER(SV_Solid, {
  if (BuiltInRoundedSingle(value) != 0) {
    // Both bits are set before CollisionMarkDirty is called, so the collision code receives an
    // instance that is already solid and whose box is marked stale.
    instance->i_flags |= INSTANCE_SOLID | INSTANCE_BBOX_DIRTY;
    CollisionMarkDirty(instance);
  } else {
    instance->i_flags &= ~INSTANCE_SOLID;
    // An instance without an object counts as not colliding. If its object does collide, clearing
    // solid changes the flag alone and the instance stays where it is in the tree.
    const bool objectCollides =
        instance->m_pObject != nullptr && instance->m_pObject->TakesPartInCollisions();
    if (!g_fast_collision_add_all_objects && !objectCollides) CollisionRemove(instance);
  }
})

// The layer manager re-sorts listed instances at the end of the step, so an
// unchanged depth is not listed and an instance is listed once per step.
INSTANCE_SETTER(SV_Depth, {
  const float depth = BuiltInSingle(value);
  if (depth == instance->i_depth) return true;
  instance->i_depth = depth;
  g_InstanceChangeDepth.AppendOnce(instance);
})

bool GetBoundingEdge(CInstance* self, RValue* value, float InstanceBox::*edge) {
  CInstance* instance = InstanceOf(self);
  if (instance == nullptr) return BuiltInUndefined(value);
  // The box is recomputed on demand: a change such as making the instance solid only sets the
  // dirty bit, and a later edge read does the work. Without this test a script could read stale
  // edges.
  if (instance->Is(INSTANCE_BBOX_DIRTY)) instance->Compute_BoundingBox(true);
  return BuiltInReal(value, instance->i_bbox.*edge);
}
bool GV_BBoxLeft(CInstance* s, int, RValue* v) { return GetBoundingEdge(s, v, &InstanceBox::left); }
bool GV_BBoxRight(CInstance* s, int, RValue* v) { return GetBoundingEdge(s, v, &InstanceBox::right); }
bool GV_BBoxTop(CInstance* s, int, RValue* v) { return GetBoundingEdge(s, v, &InstanceBox::top); }
bool GV_BBoxBottom(CInstance* s, int, RValue* v) { return GetBoundingEdge(s, v, &InstanceBox::bottom); }

int SpriteArgument(RValue* value) {
  // The cast gives the null a definite function-pointer type. With no function passed, nothing
  // here tests that the sprite exists; the setters receive the index as QJGetRef returns it.
  return QJGetRef(value, 0, REFTYPE_SPRITE, static_cast<bool (*)(int)>(nullptr), true);
}

// Sprite and mask are read straight from their fields but assigned through methods. Setting
// image_index also zeroes i_imagedelta, so the delta kept for the earlier frame does not carry
// over to the new one.
INSTANCE_GETTER(GV_SpriteIndex, return BuiltInRef(value, REFTYPE_SPRITE, instance->i_spriteindex))
INSTANCE_SETTER(SV_SpriteIndex, instance->SetSpriteIndex(SpriteArgument(value)))
INSTANCE_GETTER(GV_MaskIndex, return BuiltInRef(value, REFTYPE_SPRITE, instance->i_maskindex))
INSTANCE_SETTER(SV_MaskIndex, instance->Set_MaskIndex(SpriteArgument(value)))

INSTANCE_GETTER(GV_ImageIndex, return BuiltInReal(value, instance->GetImageIndex()))
INSTANCE_SETTER(SV_ImageIndex, {
  instance->SetImageIndexExt(BuiltInSingle(value));
  instance->i_imagedelta = 0.0f;
})

INSTANCE_GETTER(GV_ImageSingle,
                return BuiltInReal(value, instance->i_imagespeed != 0.0f ? -1.0 : instance->GetImageIndex()))
INSTANCE_SETTER(SV_ImageSingle, {
  const float frame = BuiltInSingle(value);
  if (frame < 0.0f) {
    // A negative frame sets the animation running: the speed becomes 1 and the current frame
    // stays. The getter then answers -1, as it does for any nonzero speed.
    instance->i_imagespeed = 1.0f;
  } else {
    // Zero or above freezes the image on that frame. Assigning 3 sets the frame, clears the delta
    // and stops the speed, so the getter then answers GetImageIndex().
    instance->SetImageIndexExt(frame);
    instance->i_imagedelta = 0.0f;
    instance->i_imagespeed = 0.0f;
  }
})

INSTANCE_GETTER(GV_ImageNumber, return BuiltInReal(value, instance->GetImageNumber()))
INSTANCE_SETTER(SV_ImageXScale, instance->SetImageScaleX(BuiltInSingle(value)))
INSTANCE_SETTER(SV_ImageYScale, instance->SetImageScaleY(BuiltInSingle(value)))
INSTANCE_SETTER(SV_ImageAngle, instance->SetImageAngle(BuiltInSingle(value)))

void RefreshDefaultTransform(CInstance* instance) {
  // The comparisons are exact and all five must hold, so an alpha of 0.999 or an i_imageangle of
  // 360 does not count as standard.
  const bool standard = instance->i_imagescalex == 1.0f && instance->i_imagescaley == 1.0f &&
                        instance->i_imageangle == 0.0f && instance->i_imagealpha == 1.0f &&
                        instance->i_imageblend == 0xFFFFFF;
  // Both outcomes write the bit, so it can come back: alpha 0.5 clears it, and alpha 1 with the
  // rest standard sets it again.
  if (standard)
    instance->i_flags |= INSTANCE_DEFAULT_TRANSFORM;
  else
    instance->i_flags &= ~INSTANCE_DEFAULT_TRANSFORM;
}

// Alpha and blend go straight into their fields, so each setter must refresh the flag itself, and
// only after storing; refreshing first would judge the old value.
INSTANCE_SETTER(SV_ImageAlpha, {
  instance->i_imagealpha = BuiltInSingle(value);
  RefreshDefaultTransform(instance);
})
INSTANCE_GETTER(GV_ImageBlend, return BuiltInReal(value, instance->i_imageblend))
INSTANCE_SETTER(SV_ImageBlend, {
  instance->i_imageblend = QJGetUint32(value, 0);
  RefreshDefaultTransform(instance);
})

// Sprite measures scaled by the instance's image scale; 0 without a sprite.
bool GetSpriteMeasure(CInstance* self, RValue* value, int32_t CSprite::*measure, float CInstance::*scale) {
  CInstance* instance = InstanceOf(self);
  if (instance == nullptr) return BuiltInUndefined(value);
  // The sprite is looked up at each read, so the answer follows the current sprite and scale. A
  // width of 32 gives 64 at scale 2 and -32 at scale -1, so a flipped image has a negative
  // measure.
  const CSprite* sprite = Sprite_Data(instance->i_spriteindex);
  return BuiltInReal(value, sprite == nullptr ? 0.0 : double(float(sprite->*measure) * instance->*scale));
}
bool GV_SpriteWidth(CInstance* s, int, RValue* v) {
  return GetSpriteMeasure(s, v, &CSprite::i_width, &CInstance::i_imagescalex);
}
bool GV_SpriteHeight(CInstance* s, int, RValue* v) {
  return GetSpriteMeasure(s, v, &CSprite::i_height, &CInstance::i_imagescaley);
}
bool GV_SpriteXOffset(CInstance* s, int, RValue* v) {
  return GetSpriteMeasure(s, v, &CSprite::i_xorigin, &CInstance::i_imagescalex);
}
bool GV_SpriteYOffset(CInstance* s, int, RValue* v) {
  return GetSpriteMeasure(s, v, &CSprite::i_yorigin, &CInstance::i_imagescaley);
}

// Path and timeline: an instance has no record until one is needed; the
// getters answer the record's start values without making one.
INSTANCE_GETTER(GV_PathIndex,
                return BuiltInRef(value, REFTYPE_PATH,
                                  instance->m_pPathInfo ? instance->m_pPathInfo->path_index : -1))

template <float SPathTimelineInfo::*field, int kMissing>
bool GetPathFloat(CInstance* self, int, RValue* value) {
  CInstance* instance = InstanceOf(self);
  if (instance == nullptr) return BuiltInUndefined(value);
  const SPathTimelineInfo* info = instance->m_pPathInfo;
  // kMissing is the answer without a record: path_scale reads 1 and timeline_position reads -1.
  return BuiltInReal(value, info == nullptr ? double(kMissing) : double(info->*field));
}

template <float SPathTimelineInfo::*field>
bool SetPathFloat(CInstance* self, int, RValue* value) {
  CInstance* instance = InstanceOf(self);
  // PathInfo() supplies the record, so it is kept to assignments, while the getters look at
  // m_pPathInfo and accept null. Once a record exists, they read its fields even for values the
  // script has not set.
  if (instance != nullptr) instance->PathInfo()->*field = BuiltInSingle(value);
  return true;
}

// Both position setters go through instance methods, unlike path_speed and path_scale, which are
// stored as given. The end action and timeline index are rounded to whole numbers.
INSTANCE_SETTER(SV_PathPosition, instance->SetPathPosition(BuiltInSingle(value)))
INSTANCE_SETTER(SV_PathPositionPrevious, instance->SetPathPositionPrevious(BuiltInSingle(value)))
INSTANCE_GETTER(GV_PathEndAction,
                return BuiltInReal(value, instance->m_pPathInfo ? instance->m_pPathInfo->path_endaction : 0))
INSTANCE_SETTER(SV_PathEndAction, instance->PathInfo()->path_endaction = BuiltInRoundedSingle(value))
INSTANCE_GETTER(GV_TimelineIndex,
                return BuiltInReal(value, instance->m_pPathInfo ? instance->m_pPathInfo->timeline_index : -1))
INSTANCE_SETTER(SV_TimelineIndex, instance->PathInfo()->timeline_index = BuiltInRoundedSingle(value))

// A layer the current room does not have, or a dynamic one, reads as none.
INSTANCE_GETTER(GV_Layer, {
  int id = -1;
  // i_layer counts only while INSTANCE_ON_LAYER is set, and the lookup needs a room, so both are
  // tested first; otherwise the -1 stands.
  if (instance->Is(INSTANCE_ON_LAYER) && Run_Room != nullptr) {
    const CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, instance->i_layer);
    if (layer != nullptr && !layer->m_dynamic) id = layer->m_id;
  }
  return BuiltInRef(value, REFTYPE_LAYER, id);
})

INSTANCE_SETTER(SV_Layer, {
  const int id = QJGetRef(value, 0, REFTYPE_LAYER, static_cast<bool (*)(int)>(nullptr), true);
  if (Run_Room != nullptr) CLayerManager::RemoveInstance(Run_Room, instance);
  instance->i_layer = id;
  CLayer* layer = Run_Room != nullptr ? CLayerManager::GetLayerFromID(Run_Room, id) : nullptr;
  if (layer != nullptr) CLayerManager::AddInstanceToLayer(Run_Room, layer, instance, 0);
})

INSTANCE_GETTER(GV_OnUILayer, {
  bool onUI = false;
  if (instance->Is(INSTANCE_ON_LAYER) && Run_Room != nullptr) {
    const CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, instance->i_layer);
    // Either UI kind counts, view or GUI. The null test comes first, so an id the room does not
    // have gives false without reading a type.
    onUI =
        layer != nullptr && (layer->m_layerType == kLayerTypeUIView || layer->m_layerType == kLayerTypeUIGui);
  }
  return BuiltInFlag(value, onUI);
})

INSTANCE_GETTER(GV_SequenceInstance, {
  if (instance->m_pSequenceInstance == nullptr) return BuiltInUndefined(value);
  FREE_RValue(value);
  RValue_SetObject(value, instance->m_pSequenceInstance);
  return true;
})

INSTANCE_SETTER(SV_DrawnBySequence, {
  if (QJGetBool(value, 0))
    instance->i_flags |= INSTANCE_DRAWN_BY_SEQUENCE;
  else
    instance->i_flags &= ~INSTANCE_DRAWN_BY_SEQUENCE;
})

#undef INSTANCE_GETTER
#undef INSTANCE_SETTER

using PT = SPathTimelineInfo;
// Each row holds the script name, the getter and the setter; a null setter marks a variable with
// no assignment routine, such as id or bbox_left. The template chosen decides how a value is
// taken: visible = -1 sets its flag, timeline_running = -1 clears its own. Swapping a dedicated
// setter for SetInstanceFloat would still store the number but lose the side effects.
const BuiltInVariableRoutines kInstanceVariables[] = {
    {"x", GetInstanceFloat<&CInstance::i_x>, SV_X},
    {"y", GetInstanceFloat<&CInstance::i_y>, SV_Y},
    {"xprevious", GetInstanceFloat<&CInstance::i_xprevious>, SetInstanceFloat<&CInstance::i_xprevious>},
    {"yprevious", GetInstanceFloat<&CInstance::i_yprevious>, SetInstanceFloat<&CInstance::i_yprevious>},
    {"xstart", GetInstanceFloat<&CInstance::i_xstart>, SetInstanceFloat<&CInstance::i_xstart>},
    {"ystart", GetInstanceFloat<&CInstance::i_ystart>, SetInstanceFloat<&CInstance::i_ystart>},
    {"hspeed", GetInstanceFloat<&CInstance::i_hspeed>, SV_HSpeed},
    {"vspeed", GetInstanceFloat<&CInstance::i_vspeed>, SV_VSpeed},
    {"direction", GetInstanceFloat<&CInstance::i_direction>, SV_Direction},
    {"speed", GetInstanceFloat<&CInstance::i_speed>, SV_Speed},
    {"friction", GetInstanceFloat<&CInstance::i_friction>, SetInstanceFloat<&CInstance::i_friction>},
    {"gravity", GetInstanceFloat<&CInstance::i_gravity>, SetInstanceFloat<&CInstance::i_gravity>},
    {"gravity_direction", GetInstanceFloat<&CInstance::i_gravitydir>,
     SetInstanceFloat<&CInstance::i_gravitydir>},
    {"in_collision_tree", GetInstanceFlag<INSTANCE_IN_COLLISION_TREE>, nullptr},
    {"object_index", GV_ObjectIndex, nullptr},
    {"id", GV_Id, nullptr},
    {"alarm", GV_Alarm, SV_Alarm},
    {"solid", GetInstanceFlag<INSTANCE_SOLID>, SV_Solid},
    {"visible", GetInstanceFlag<INSTANCE_VISIBLE>, SetInstanceFlagNonZero<INSTANCE_VISIBLE>},
    {"managed", GetInstanceFlag<INSTANCE_MANAGED>, nullptr},
    {"persistent", GetInstanceFlag<INSTANCE_PERSISTENT>, SetInstanceFlagNonZero<INSTANCE_PERSISTENT>},
    {"depth", GetInstanceFloat<&CInstance::i_depth>, SV_Depth},
    {"bbox_left", GV_BBoxLeft, nullptr},
    {"bbox_right", GV_BBoxRight, nullptr},
    {"bbox_top", GV_BBoxTop, nullptr},
    {"bbox_bottom", GV_BBoxBottom, nullptr},
    {"sprite_index", GV_SpriteIndex, SV_SpriteIndex},
    {"image_index", GV_ImageIndex, SV_ImageIndex},
    {"image_single", GV_ImageSingle, SV_ImageSingle},
    {"image_number", GV_ImageNumber, nullptr},
    {"sprite_width", GV_SpriteWidth, nullptr},
    {"sprite_height", GV_SpriteHeight, nullptr},
    {"sprite_xoffset", GV_SpriteXOffset, nullptr},
    {"sprite_yoffset", GV_SpriteYOffset, nullptr},
    {"image_xscale", GetInstanceFloat<&CInstance::i_imagescalex>, SV_ImageXScale},
    {"image_yscale", GetInstanceFloat<&CInstance::i_imagescaley>, SV_ImageYScale},
    {"image_angle", GetInstanceFloat<&CInstance::i_imageangle>, SV_ImageAngle},
    {"image_alpha", GetInstanceFloat<&CInstance::i_imagealpha>, SV_ImageAlpha},
    {"image_blend", GV_ImageBlend, SV_ImageBlend},
    {"image_speed", GetInstanceFloat<&CInstance::i_imagespeed>, SetInstanceFloat<&CInstance::i_imagespeed>},
    {"mask_index", GV_MaskIndex, SV_MaskIndex},
    {"path_index", GV_PathIndex, nullptr},
    {"path_position", GetPathFloat<&PT::path_position, 0>, SV_PathPosition},
    {"path_positionprevious", GetPathFloat<&PT::path_positionprevious, 0>, SV_PathPositionPrevious},
    {"path_speed", GetPathFloat<&PT::path_speed, 0>, SetPathFloat<&PT::path_speed>},
    {"path_scale", GetPathFloat<&PT::path_scale, 1>, SetPathFloat<&PT::path_scale>},
    {"path_orientation", GetPathFloat<&PT::path_orientation, 0>, SetPathFloat<&PT::path_orientation>},
    {"path_endaction", GV_PathEndAction, SV_PathEndAction},
    {"timeline_index", GV_TimelineIndex, SV_TimelineIndex},
    {"timeline_position", GetPathFloat<&PT::timeline_position, -1>, SetPathFloat<&PT::timeline_position>},
    {"timeline_speed", GetPathFloat<&PT::timeline_speed, -1>, SetPathFloat<&PT::timeline_speed>},
    {"timeline_running", GetInstanceFlag<INSTANCE_TIMELINE_RUNNING>,
     SetInstanceFlagPositive<INSTANCE_TIMELINE_RUNNING>},
    {"timeline_loop", GetInstanceFlag<INSTANCE_TIMELINE_LOOP>,
     SetInstanceFlagPositive<INSTANCE_TIMELINE_LOOP>},
    {"layer", GV_Layer, SV_Layer},
    {"on_ui_layer", GV_OnUILayer, nullptr},
    {"in_sequence", GetInstanceFlag<INSTANCE_IN_SEQUENCE>, nullptr},
    {"sequence_instance", GV_SequenceInstance, nullptr},
    {"drawn_by_sequence", GetInstanceFlag<INSTANCE_DRAWN_BY_SEQUENCE>, SV_DrawnBySequence},
};

}  // namespace

bool InstanceVariables_Install() { return BuiltInVariableTable_Install(kInstanceVariables); }
