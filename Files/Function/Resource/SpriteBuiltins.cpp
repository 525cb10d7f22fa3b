// Sprite queries and edits: existence, name, size, origin, box, speed,
// collision masks, alpha from another sprite and nine-slice settings.
#include "Files/Function/Resource/SpriteBuiltins.h"

#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/ScriptError.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Resource/SpriteBuiltinSupport.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Sequence/SpriteSequence.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"

// The handlers of sprite_add ... sprite_save_strip (SpriteAddBuiltins.cpp).
void InstallSpriteAddFunctions();

namespace {

// Compared with the script's kind argument only; it is not a value of i_collisionKind, which uses
// the COLLISION_KIND constants.
constexpr int kCollisionShapeSkeleton = 4;  // sprite_collision_mask's bboxkind_spine

// Mask index 0 is a real sprite, so only a negative mask falls back to the instance's own sprite.
// An instance with mask 7 and sprite 3 is marked when sprite 7 changes and left alone when sprite
// 3 does. The flag covers the instance's box and CollisionMarkDirty its tree entry, so both are
// needed.
void MarkList(const CInstanceRoomList& list, int sprite) {
  for (CInstance* instance = list.first(); instance != nullptr; instance = instance->m_pRoomNext) {
    const int collisionSprite = instance->i_maskindex >= 0 ? instance->i_maskindex : instance->i_spriteindex;
    if (collisionSprite != sprite) continue;
    instance->i_flags |= INSTANCE_BBOX_DIRTY;
    CollisionMarkDirty(instance);
  }
}

// The quiet reading lets a script ask about any value at all: something that is not a sprite reads
// as -1 and simply gives 0.
void F_SpriteExists(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, Sprite_Exists(QuietSprite(arguments, 0)) ? 1 : 0);
}

// Read leniently, so a missing sprite raises no reference error here and the index goes on to
// Sprite_Name.
void F_SpriteGetName(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetStringResult(result, Sprite_Name(LenientSprite(arguments, 0)));
}

// The number getters: `Read` chooses the argument reading, -1 for a missing sprite.
template <int (*Read)(RValue*, int), double (*Field)(const CSprite&)>
void F_SpriteNumber(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Reader and field are template arguments, so each pair becomes a plain function with the
  // signature Function_Replace takes. The null test is needed with the strict reader too, as its
  // error may be suppressed.
  const CSprite* sprite = Sprite_Data(Read(arguments, 0));
  SetRealResult(result, sprite != nullptr ? Field(*sprite) : -1);
}
// These small readers all return double, whatever the field's type, so that they fit the
// template's Field parameter and the script's real numbers.
double FramesOf(const CSprite& s) { return s.i_numFrames; }
double WidthOf(const CSprite& s) { return s.i_width; }
double HeightOf(const CSprite& s) { return s.i_height; }
double XOriginOf(const CSprite& s) { return s.i_xorigin; }
double YOriginOf(const CSprite& s) { return s.i_yorigin; }
double BoxModeOf(const CSprite& s) { return s.i_bboxMode; }
double LeftOf(const CSprite& s) { return s.i_bbox.left; }
double RightOf(const CSprite& s) { return s.i_bbox.right; }
double TopOf(const CSprite& s) { return s.i_bbox.top; }
double BottomOf(const CSprite& s) { return s.i_bbox.bottom; }

// The speed and its type, the embedded sequence's when there is one.
template <bool type>
void F_SpriteGetSpeed(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  // Stays as the answer for a missing sprite, which is also named on the console.
  SetRealResult(result, -1);
  const int index = StrictSprite(arguments, 0);
  const CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr) {
    dbg_csol->Output("Sprite id %d not found\n", index);
    return;
  }
  // The sprite's own values are only the starting point; when it carries a sequence,
  // SpriteSequence_PlaybackSpeed is given both variables to overwrite.
  float speed = sprite->i_playbackSpeed;
  int speedType = sprite->i_playbackSpeedType;
  if (sprite->i_sequence != nullptr) SpriteSequence_PlaybackSpeed(sprite->i_sequence, &speed, &speedType);
  SetRealResult(result, type ? speedType : speed);
}

// The sprite argument is read only for its strict check and its index is dropped. The second
// argument must be exactly of kind VALUE_REAL; other number kinds raise the error too. When it
// passes, the answer is 0 for any sprite.
void F_SpriteGetTpe(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  StrictSprite(arguments, 0);
  if (arguments[1].Kind() != VALUE_REAL) {
    QJError("%s argument %d should be a Real!", CurrentFunctionName(), 1);
    return;
  }
  SetRealResult(result, 0);
}

// Ignores its arguments and answers 0, so scripts that call either of the two cache-size names it
// serves keep running.
void F_SpriteSetCacheSize(RValue& result, CInstance*, CInstance*, int, RValue*) { SetRealResult(result, 0); }

void F_SpriteSetOffset(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = StrictSprite(arguments, 0);
  const int x = QJGetInt32(arguments, 1), y = QJGetInt32(arguments, 2);
  CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr) return;
  sprite->i_xorigin = x;
  sprite->i_yorigin = y;
  // The cull radius is recomputed once both origin coordinates are in place. Instances then need
  // new boxes, since those are placed relative to the origin.
  sprite->ComputeCullRadius();
  MarkInstancesAsDirty(index);
}

void F_SpriteSetBboxMode(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = StrictSprite(arguments, 0);
  const int mode = QJGetInt32(arguments, 1);
  CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr) return;
  // Refused before anything changes, so the sprite keeps its mode and no instance is marked. The
  // other modes are passed on for skeleton sprites as well.
  if (sprite->IsSkeleton() && mode == BBOX_MODE_AUTOMATIC) {
    QJError("sprite_set_bbox_mode: bboxmode_automatic cannot be set on Spine sprites (except via the IDE)");
    return;
  }
  sprite->SetBoundingBoxMode(mode);
  MarkInstancesAsDirty(index);
}

void F_SpriteSetBbox(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = StrictSprite(arguments, 0);
  // The box is filled in argument order, so arguments 1 to 4 must follow the order in which
  // tagQJRECT declares its edges.
  const tagQJRECT box = {QJGetFloat(arguments, 1), QJGetFloat(arguments, 2), QJGetFloat(arguments, 3),
                         QJGetFloat(arguments, 4)};
  CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr) return;
  sprite->SetBoundingBox(&box);
  MarkInstancesAsDirty(index);
}

// All arguments are read before the sprite is looked up. Skeleton and bitmap sprites then take
// separate branches, and each error that returns leaves before the instances are marked.
void F_SpriteCollisionMask(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = StrictSprite(arguments, 0);
  const bool separate = QJGetInt32(arguments, 1) > 0;
  const int mode = QJGetInt32(arguments, 2);
  tagQJRECT box = {QJGetFloat(arguments, 3), QJGetFloat(arguments, 4), QJGetFloat(arguments, 5),
                   QJGetFloat(arguments, 6)};
  const int kind = QJGetInt32(arguments, 7);
  const int tolerance = QJGetInt32(arguments, 8);
  // Edges given the wrong way round are accepted: left 20 and right 5 become left 5 and right 20.
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  if (box.left > box.right) std::swap(box.left, box.right);
  CSprite* sprite = Sprite_Data(index);
  // Without frames there is nothing to build a mask from, so the call ends with no message.
  if (sprite == nullptr || sprite->i_numFrames <= 0) return;
  if (sprite->IsSkeleton()) {
    // Both skeleton checks come before the first change, so a refused call leaves the sprite's
    // mode, box and collision kind as they were.
    if (mode != BBOX_MODE_FULL && mode != BBOX_MODE_MANUAL) {
      QJError(
          "sprite_collision_mask: bboxmode must be bboxmode_fullimage or bboxmode_manual for Spine sprites");
      return;
    }
    if (kind != MASK_SHAPE_RECTANGLE && kind != kCollisionShapeSkeleton) {
      QJError("sprite_collision_mask: kind must be bboxkind_rectangular or bboxkind_spine for Spine sprites");
      return;
    }
    // Mode and box are stored first because ComputeBoundingBox takes no arguments and has to work
    // from what the sprite holds.
    sprite->SetBoundingBoxMode(mode);
    sprite->SetBoundingBox(&box);
    sprite->ComputeBoundingBox();
    sprite->i_collisionKind = kind == kCollisionShapeSkeleton ? COLLISION_KIND_SKELETON : COLLISION_KIND_BOX;
  } else if (IsVectorKind(sprite->i_kind)) {
    QJError("sprite_collision_mask: not supported for this sprite type");
    return;
  } else {
    // A bitmap sprite is either a box or precise: every shape other than the rectangle counts as
    // precise here, and the exact shape goes to ComputeMask below.
    sprite->i_collisionKind = kind == MASK_SHAPE_RECTANGLE ? COLLISION_KIND_BOX : COLLISION_KIND_PRECISE;
    if (kind == kCollisionShapeSkeleton)
      QJError("sprite_collision_mask: kind cannot be bboxkind_spine for bitmap sprites");
    // With errors suppressed a skeleton kind carries on as a precise one.
    const int shape = kind == kCollisionShapeSkeleton ? MASK_SHAPE_PRECISE : kind;
    // The shift moves the tolerance into the top byte, where a 32-bit pixel keeps its alpha: 128
    // becomes 0x80000000. Only the low eight bits survive, so 256 becomes 0. The unsigned cast
    // keeps the shift out of the sign bit's way.
    sprite->ComputeMask(separate, mode, box, shape, unsigned(tolerance) << 24);
  }
  // Reached by the skeleton and bitmap branches after their change, so the instances' boxes follow
  // the new mask.
  MarkInstancesAsDirty(index);
}

// The kind tests ask for a bitmap instead of calling IsVectorKind, so skeleton sprites are refused
// as well, with the same messages.
void F_SpriteSetAlphaFromSprite(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  CSprite* target = Sprite_Data(StrictSprite(arguments, 0));
  CSprite* source = Sprite_Data(StrictSprite(arguments, 1));
  if (target == nullptr || source == nullptr) return;
  if (target->i_kind != SPRITE_KIND_BITMAP) {
    QJError(
        "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
        "sprite");
    return;
  }
  if (source->i_kind != SPRITE_KIND_BITMAP) {
    QJError(
        "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency "
        "from is a "
        "vector sprite");
    return;
  }
  target->SetAlphaFromSprite(source);
}

void F_SpriteSetSpeed(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const int index = StrictSprite(arguments, 0);
  const float speed = QJGetFloat(arguments, 1);
  const int type = QJGetInt32(arguments, 2);
  CSprite* sprite = Sprite_Data(index);
  if (sprite == nullptr) {
    dbg_csol->Output("Sprite id %d not found\n", index);
    return;
  }
  // Speed and type are stored in the sprite and also passed to its sequence, if it has one. The
  // sequence must not be left out, as F_SpriteGetSpeed prefers its values and would otherwise go
  // on reporting the old ones.
  sprite->i_playbackSpeed = speed;
  sprite->i_playbackSpeedType = type;
  if (sprite->i_sequence != nullptr) SpriteSequence_SetPlaybackSpeed(sprite->i_sequence, speed, type);
}

// The result -1, then the argument count and the sprite checked; null
// (after the error or the console line) when the call goes no further.
CSprite* NineSliceSprite(RValue& result, int count, int expected, RValue* arguments, const char* countError) {
  SetRealResult(result, -1);
  // The count is checked before arguments[0] is read, since a call without arguments has no such
  // value.
  if (count != expected) {
    QJError("%s", countError);
    return nullptr;
  }
  const int index = StrictSprite(arguments, 0);
  CSprite* sprite = Sprite_Data(index);
  // Null is returned after this line as well, so a caller has a single test to make for both
  // failures.
  if (sprite == nullptr) dbg_csol->Output("Sprite id %d not found\n", index);
  return sprite;
}

void F_SpriteGetNineslice(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  CSprite* sprite =
      NineSliceSprite(result, count, 1, arguments,
                      "Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
  if (sprite == nullptr) return;
  // The first query creates the settings and attaches them to the sprite. A later query finds
  // i_nineSlice set and returns the same object, so what a script changes on it belongs to the
  // sprite.
  if (sprite->i_nineSlice == nullptr) sprite->Set_NineSliceData(new CNineSliceData());
  // Replaces the -1 that NineSliceSprite put into the result.
  FREE_RValue(&result);
  RValue_SetObject(&result, sprite->i_nineSlice);
}

void F_SpriteSetNineslice(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  CSprite* sprite =
      NineSliceSprite(result, count, 2, arguments,
                      "Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
  if (sprite == nullptr) return;
  const RValue& value = arguments[1];
  // Three endings: a nine-slice object is attached, the real number -1 removes the settings, and
  // everything else, including a struct of another class, for which dynamic_cast gives null, falls
  // through to the console line. The result stays -1 in each case.
  if (value.Kind() == VALUE_OBJECT) {
    if (auto* slices = dynamic_cast<CNineSliceData*>(value.pObj)) {
      sprite->Set_NineSliceData(slices);
      return;
    }
  } else if (value.Kind() == VALUE_REAL && value.val == -1) {
    sprite->Set_NineSliceData(nullptr);
    return;
  }
  dbg_csol->Output(
      "Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
}

// The new object belongs to no sprite yet; it takes effect once it is passed to
// sprite_set_nineslice.
void F_SpriteNinesliceCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
  FREE_RValue(&result);
  RValue_SetObject(&result, new CNineSliceData());
}

}  // namespace

void MarkInstancesAsDirty(int sprite) {
  // With no room running there are no instance lists to walk. Deactivated instances are marked
  // too, so their boxes are not stale when they come back.
  if (Run_Room == nullptr) return;
  MarkList(Run_Room->m_Active, sprite);
  MarkList(Run_Room->m_Deactive, sprite);
}

void InstallSpriteFunctions() {
  // Downloads and asynchronous adds finish outside any built-in.
  Sprite_SetInstancesDirtyMarker(MarkInstancesAsDirty);
  Function_Replace("sprite_exists", F_SpriteExists);
  Function_Replace("sprite_get_name", F_SpriteGetName);
  // The first template argument decides what a missing sprite does. Frame count and width read
  // leniently and just give -1, while height and the getters below read strictly and raise the
  // reference error.
  Function_Replace("sprite_get_number", F_SpriteNumber<LenientSprite, FramesOf>);
  Function_Replace("sprite_get_width", F_SpriteNumber<LenientSprite, WidthOf>);
  Function_Replace("sprite_get_height", F_SpriteNumber<StrictSprite, HeightOf>);
  Function_Replace("sprite_get_xoffset", F_SpriteNumber<StrictSprite, XOriginOf>);
  Function_Replace("sprite_get_yoffset", F_SpriteNumber<StrictSprite, YOriginOf>);
  Function_Replace("sprite_get_bbox_mode", F_SpriteNumber<StrictSprite, BoxModeOf>);
  Function_Replace("sprite_get_bbox_left", F_SpriteNumber<StrictSprite, LeftOf>);
  Function_Replace("sprite_get_bbox_right", F_SpriteNumber<StrictSprite, RightOf>);
  Function_Replace("sprite_get_bbox_top", F_SpriteNumber<StrictSprite, TopOf>);
  Function_Replace("sprite_get_bbox_bottom", F_SpriteNumber<StrictSprite, BottomOf>);
  // One template serves both names: false answers with the speed, true with its type.
  Function_Replace("sprite_get_speed", F_SpriteGetSpeed<false>);
  Function_Replace("sprite_get_speed_type", F_SpriteGetSpeed<true>);
  Function_Replace("sprite_get_tpe", F_SpriteGetTpe);
  // Both cache-size names share one handler, as neither has any effect.
  Function_Replace("sprite_set_cache_size", F_SpriteSetCacheSize);
  Function_Replace("sprite_set_cache_size_ext", F_SpriteSetCacheSize);
  Function_Replace("sprite_set_offset", F_SpriteSetOffset);
  Function_Replace("sprite_set_bbox_mode", F_SpriteSetBboxMode);
  Function_Replace("sprite_set_bbox", F_SpriteSetBbox);
  Function_Replace("sprite_collision_mask", F_SpriteCollisionMask);
  Function_Replace("sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite);
  Function_Replace("sprite_set_speed", F_SpriteSetSpeed);
  Function_Replace("sprite_get_nineslice", F_SpriteGetNineslice);
  Function_Replace("sprite_set_nineslice", F_SpriteSetNineslice);
  Function_Replace("sprite_nineslice_create", F_SpriteNinesliceCreate);
  InstallSpriteAddFunctions();
}
