// Instance elements: an instance of an object on the UI layer's runner
// layer, moved and scaled into its panel by its sprite's box and origin.
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/UILayer/UILayerElementStructs.h"
#include "Files/UILayer/UILayerElements.h"
#include "Files/UILayer/UILayerSerialise.h"

namespace kz::uilayer {

namespace {

CLayerInstanceElement* LookUpByInstance(int32_t instanceId) {
  // Find returns a pointer to the stored element pointer, hence the test before it is dereferenced
  // below. A negative id or no running room gives null without a search.
  if (Run_Room == nullptr || instanceId < 0) return nullptr;
  CLayerInstanceElement** found = Run_Room->m_InstanceElementLookup.Find(instanceId);
  return found != nullptr ? *found : nullptr;
}

}  // namespace

UILayerInstance::~UILayerInstance() = default;

void UILayerInstance::create_element(CLayer* layer, bool run_events) {
  // As with the graphics, an element_id other than -1 marks the work as done, so repeated calls do
  // not make a second instance.
  if (element_id != -1 || layer == nullptr || Run_Room == nullptr) return;
  const InstanceRecord& rec = params.instance;
  if (!Object_Exists(rec.objectIndex)) {
    // An instance of no object cannot be made; the element stays empty.
    dbg_csol->Output("UI layer instance of the missing object %d not created\n", rec.objectIndex);
    return;
  }
  // A recorded id is kept. A negative one takes the next free number, raising the counter first:
  // with room_maxid at 100000 the instance becomes 100001.
  const int32_t id = rec.instanceId >= 0 ? rec.instanceId : ++room_maxid;
  CInstance* instance = CInstance::Alloc(rec.x, rec.y, id, rec.objectIndex, true);
  // A negative index means the record has no such code. Both pointers are set before any event
  // below runs.
  instance->m_pCode1 = rec.creationCode >= 0 ? Code_GetEntry(rec.creationCode) : nullptr;
  instance->m_pCode2 = rec.preCreateCode >= 0 ? Code_GetEntry(rec.preCreateCode) : nullptr;
  instance->SetImageScaleX(rec.xscale);
  instance->SetImageScaleY(rec.yscale);
  instance->i_imagespeed = rec.imageSpeed;
  instance->SetImageIndexExt(rec.imageIndex);
  instance->i_imageblend = rec.colour & 0xFFFFFF;
  instance->i_imagealpha = float(rec.colour >> 24) / 255.0f;
  // The setter settles the default-transform flag (blend and alpha count)
  // only when the angle changes: moved away and back.
  instance->SetImageAngle(rec.angle + 1.0f);
  instance->SetImageAngle(rec.angle);
  Current_Object = rec.objectIndex;
  instance->CreatePhysicsBody(Run_Room);
  // position() fits the unrotated box, so stretching in either direction overrides the angle just
  // set.
  if (params.props.stretchWidth || params.props.stretchHeight) instance->SetImageAngle(0.0f);
  CLayerManager::AddInstanceToLayer(Run_Room, layer, instance, creation_order);
  // Adding the instance to the layer comes first, since the lookup goes by the instance's id. If
  // nothing is found the id stays at -1 and position() leaves the instance alone.
  CLayerInstanceElement* element = LookUpByInstance(instance->i_id);
  element_id = element != nullptr ? element->m_id : -1;
  // Kept beside element_id because the layer element can be replaced while the instance lives on;
  // position() then finds the new one through it.
  instance_id = instance->i_id;
  Run_Room->AddInstance(instance);
  // Assigned before the events, so the pre-create and create events already see these values and
  // may overwrite them.
  if (params.variables != nullptr) instance->AssignVars(params.variables, true);
  // INSTANCE_CREATED is raised between the two events: clear of this call during pre-create, set
  // during create. With run_events false neither event runs and the flag is not raised here.
  if (run_events) {
    Perform_Event_Object(instance, instance, rec.objectIndex, EVENT_PRE_CREATE, 0, true);
    instance->i_flags |= INSTANCE_CREATED;
    Perform_Event_Object(instance, instance, rec.objectIndex, EVENT_CREATE, 0, true);
  }
  // Comes last, so an instance on a hidden layer still gets its variables and events before it is
  // deactivated.
  if (!layer->m_visible) instance->Deactivate();
}

YGSize UILayerInstance::measure_item(YGNodeConstRef, float, float) const {
  CInstance* instance = CInstance::Find(instance_id);
  if (instance == nullptr) return YGSize{0, 0};
  // The box must be current before it is read. It carries the scale the last layout gave the
  // instance, so that scale is divided out and the record's put in: a box 200 wide at current
  // scale 2 measures 100 for a recorded scale of 1. Without this a stretched instance would feed
  // its own result into the next layout.
  instance->Maybe_Compute_BoundingBox(true);
  const InstanceRecord& rec = params.instance;
  // A scale of zero is replaced by 1 to keep the division below defined.
  const float sx = instance->i_imagescalex != 0.0f ? instance->i_imagescalex : 1.0f;
  const float sy = instance->i_imagescaley != 0.0f ? instance->i_imagescaley : 1.0f;
  return YGSize{float(instance->i_bbox.right - instance->i_bbox.left) / sx * rec.xscale,
                float(instance->i_bbox.bottom - instance->i_bbox.top) / sy * rec.yscale};
}

void UILayerInstance::position(const Rect& rect, const Rect& clip, bool clipped) {
  if (element_id == -1 || Run_Room == nullptr) return;
  CLayerElementBase* element = CLayerManager::GetElementFromID(Run_Room, element_id);
  if (element == nullptr) {
    // Moved to another layer element (a room change rebuilds them): follow it.
    CLayerInstanceElement* moved = LookUpByInstance(instance_id);
    // element_id keeps its old value here, so the next layout searches again.
    if (moved == nullptr) return;
    element_id = moved->m_id;
    element = moved;
  }
  if (element->m_type != eLayerElementType_Instance) return;
  CInstance* instance = static_cast<CLayerInstanceElement*>(element)->m_pInstance;
  // The element's pointer is preferred; the remembered id is the fallback when it holds none.
  if (instance == nullptr) instance = CInstance::Find(instance_id);
  if (instance == nullptr) return;
  const InstanceRecord& rec = params.instance;
  const InstanceFlexProperties& props = params.props;
  // Zero offsets ask for the bare anchor point. The record's x and y are added further down and
  // are lost on an axis whose position a stretch sets.
  const Point anchor = translate_element_position(rect, 0.0f, 0.0f, props);
  // A mask sprite, when set, supplies the box and origin in place of the drawn sprite.
  const int spriteIndex = instance->i_maskindex >= 0 ? instance->i_maskindex : instance->i_spriteindex;
  const CSprite* sprite = Sprite_Data(spriteIndex);
  float sx = 0, sy = 0, ox = 0, oy = 0;
  if (sprite != nullptr) {
    // The sprite's box is inclusive, so left 0 and right 31 make 32. Without a sprite the sizes
    // stay 0, which switches stretching off below and avoids dividing by zero.
    sx = float(sprite->i_bbox.right - sprite->i_bbox.left + 1);
    sy = float(sprite->i_bbox.bottom - sprite->i_bbox.top + 1);
    ox = float(sprite->i_xorigin);
    oy = float(sprite->i_yorigin);
  }
  const bool stretch = (props.stretchWidth || props.stretchHeight) && sx > 0.0f && sy > 0.0f;
  const float rw = RectWidth(rect), rh = RectHeight(rect);
  float x = anchor.x + rec.x, y = anchor.y + rec.y;
  if (stretch && props.stretchWidth && props.stretchHeight) {
    float tw = 0, th = 0;
    StretchTarget(props, sx, sy, rw, rh, tw, th);
    const float xs = tw / sx, ys = th / sy;
    instance->SetImageScaleX(xs);
    instance->SetImageScaleY(ys);
    // The instance is placed by its origin, which lies ox * xs from the sprite's left edge: an
    // origin of 25 at scale 4 puts x 100 to the right of the rectangle's left.
    x = rect.left + ox * xs;
    y = rect.top + oy * ys;
    // Keeping the aspect can leave part of the rectangle free; half of it goes on each side, so a
    // target 120 wide in 200 moves right by 40.
    if (props.stretchKeepAspect) {
      x += (rw - tw) / 2.0f;
      y += (rh - th) / 2.0f;
    }
  } else if (stretch && props.stretchWidth) {
    const float s = rw / sx;
    instance->SetImageScaleX(s);
    x = rect.left + ox * s;
    if (props.stretchKeepAspect) {
      instance->SetImageScaleY(s);
      // Centres the height that follows from the width's scale. With a top anchor, a scaled height
      // of 80 in a rectangle of 100 moves down by 10; a height of 120 moves up by 10.
      y = anchor.y + oy * s - (sy * s - rh) / 2.0f;
    }
  } else if (stretch) {
    // The mirror of the branch above: height sets the scale, and the width follows only when the
    // aspect is kept.
    const float s = rh / sy;
    instance->SetImageScaleY(s);
    y = rect.top + oy * s;
    if (props.stretchKeepAspect) {
      instance->SetImageScaleX(s);
      x = anchor.x + ox * s - (sx * s - rw) / 2.0f;
    }
  }
  instance->SetPosition(x, y);
  if (clipped) SetClipRect(element, clip.left, clip.top, clip.right, clip.bottom);
}

void UILayerInstance::serialise(RValue& out) const {
  QJObjectBase* object = FLEXPANEL_NewStruct(&out);
  const InstanceRecord& rec = params.instance;
  object->Add("type", "Instance", MEMBER_DEFAULT);
  SerialiseFlexProperties(object, params.props);
  AddInt(object, "elementOrder", creation_order);
  AddRef(object, "instanceObjectIndex", REFTYPE_OBJECT, rec.objectIndex);
  RValue variables;
  RValue_SetUndefined(&variables);
  // A struct is reported even when the instance has no variables at all; it is then empty.
  QJObjectBase* copy = FLEXPANEL_NewStruct(&variables);
  if (params.variables != nullptr) {
    copy->AssignVars(params.variables, true);
  } else if (rec.preCreateCode >= 0) {
    // The values an instance placed in the room editor would receive.
    if (CCode* code = Code_GetEntry(rec.preCreateCode)) {
      RValue result;
      RValue_SetUndefined(&result);
      // The new struct takes the place of both self and other, so what the code assigns lands in
      // it and not in a live instance. The code runs again on each serialise() call, along with
      // anything else it does.
      Code_Execute(reinterpret_cast<CInstance*>(copy), reinterpret_cast<CInstance*>(copy), code, &result, 1);
      FREE_RValue(&result);
    }
  }
  object->Add("instanceVariables", variables, MEMBER_DEFAULT);
  // Released only after the outer struct has been given the value.
  FREE_RValue(&variables);
  AddReal(object, "instanceOffsetX", rec.x);
  AddReal(object, "instanceOffsetY", rec.y);
  AddReal(object, "instanceScaleX", rec.xscale);
  AddReal(object, "instanceScaleY", rec.yscale);
  AddReal(object, "instanceImageSpeed", rec.imageSpeed);
  AddReal(object, "instanceImageIndex", rec.imageIndex);
  AddInt(object, "instanceColour", int32_t(rec.colour));
  AddReal(object, "instanceAngle", rec.angle);
  AddRef(object, "instanceId", REFTYPE_INSTANCE, instance_id);
  AddInt(object, "elementId", element_id);
}

}  // namespace kz::uilayer
