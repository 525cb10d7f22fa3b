// The skeleton built-ins: tracks and play position of the calling instance's
// skeleton, its attachments, skins, bones and slot colours, and the lists a
// skeleton sprite gives. Each self-based handler starts from the result -1
// (unless its default differs) and does nothing more when the instance has no
// skeleton.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayBuild.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/Instance/Instance.h"
#include "Files/Sprite/SkeletonDraw.h"
#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/SkeletonSkin.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// The default goes into result first, so a handler can simply return on null and still leave a
// defined answer. The self check must come before self is used. Null means the instance has no
// skeleton, and the callers have to test for it.
CSkeletonInstance* SelfSkeleton(RValue& result, CInstance* self, double defaultResult = -1) {
  RValue_SetReal(&result, defaultResult);
  QJEnsureSelfInstance(self);
  return self->SkeletonAnimation();
}

// Poses the skeleton for the instance's current image index (with the frames
// it wrapped past since) so that the queries see where it is now.
void PoseForInstance(CInstance* self, CSkeletonInstance* skeleton) {
  // i_imagedelta is added once and then cleared, so a second query does not count the same frames
  // again. An image index of 2.5 with a delta of 10 poses at 12.5, and a repeat at 2.5.
  const float frame = self->GetImageIndex() + self->i_imagedelta;
  self->i_imagedelta = 0;
  // The global is set only for the length of the pose and then put back, so a query made while
  // another instance is current does not disturb that one.
  CInstance* previous = g_SkeletonDrawInstance;
  g_SkeletonDrawInstance = self;
  skeleton->SetAnimationTransform(frame, self->i_x, self->i_y, self->i_imagescalex, self->i_imagescaley,
                                  self->i_imageangle, nullptr, Sprite_Data(self->i_spriteindex));
  g_SkeletonDrawInstance = previous;
}

// No mix into the new animation: the instance starts it from frame 0.
void RestartTrackZero(CInstance* self, CSkeletonInstance* skeleton) {
  // The instance and the skeleton are reset together. A delta left over from the old animation
  // would otherwise be added by the next PoseForInstance.
  self->SetImageIndexExt(0);
  self->i_imagedelta = 0;
  skeleton->SetImageIndex(0, 0);
}

// The result is 1 when the instance has a skeleton and 0 when it has none; the answer of
// SelectAnimation only decides about the restart.
void F_SkeletonSetAnimation(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self, 0);
  if (skeleton == nullptr) return;
  const char* name = QJGetString(args, 0);
  // Looping is the default when the second argument is left out.
  const bool loop = count < 2 || QJGetBool(args, 1);
  if (!skeleton->SelectAnimation(name, loop, self)) RestartTrackZero(self, skeleton);
  RValue_SetReal(&result, 1);
}

void F_SkeletonSetAnimationExt(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const char* name = QJGetString(args, 0);
  const int track = QJGetInt32(args, 1);
  const bool loop = count < 3 || QJGetBool(args, 2);
  // The animation is selected on whichever track was asked for, but the instance's image index is
  // tied to track 0 alone, so only that track restarts it.
  if (!skeleton->SelectAnimationExt(name, track, loop, self) && track == 0) RestartTrackZero(self, skeleton);
  RValue_SetReal(&result, 1);
}

void F_SkeletonGetAnimation(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  // Shared by the plain and the _ext name. The track is read only when exactly one argument is
  // passed; any other count means track 0.
  const int track = count == 1 ? QJGetInt32(args, 0) : 0;
  // Replaces the -1: this built-in answers with a string, empty when there is no skeleton.
  QJSetString(&result, skeleton != nullptr ? skeleton->GetAnimation(track) : "");
}

void F_SkeletonAnimationMix(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  // The two animation names and then the duration of the mix between them.
  skeleton->SetAnimationMix(QJGetString(args, 0), QJGetString(args, 1), QJGetFloat(args, 2));
  RValue_SetReal(&result, 1);
}

void F_SkeletonClearAnimation(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const int track = QJGetInt32(args, 0);
  // Both later arguments are optional: without them there is no reset and the duration is 0.
  const bool reset = count > 1 && QJGetBool(args, 1);
  const float duration = count > 2 ? QJGetFloat(args, 2) : 0;
  skeleton->ClearAnimation(track, reset, duration);
  // Success is 0 here, not 1; -1 still means that there was no skeleton.
  RValue_SetReal(&result, 0);
}

void F_SkeletonGetDuration(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  // The default is 0, so an instance without a skeleton reports a duration of 0 and not -1.
  CSkeletonInstance* skeleton = SelfSkeleton(result, self, 0);
  if (skeleton != nullptr) RValue_SetReal(&result, skeleton->GetDuration(QJGetString(args, 0)));
}

void F_SkeletonGetFrames(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self, 0);
  if (skeleton != nullptr) RValue_SetReal(&result, skeleton->GetFrames(QJGetString(args, 0)));
}

void F_SkeletonAnimationGetFrame(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const int track = QJGetInt32(args, 0);
  // Without the pose the track would still stand where the last pose left it. This also uses up
  // the instance's pending i_imagedelta.
  PoseForInstance(self, skeleton);
  RValue_SetReal(&result, skeleton->ImageIndex(track));
}

void F_SkeletonAnimationSetFrame(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  // Sets the track of the skeleton only; the instance's own image index is not changed here.
  skeleton->SetImageIndex(QJGetInt32(args, 0), QJGetFloat(args, 1));
  RValue_SetReal(&result, 0);
}

void F_SkeletonAnimationGetPosition(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const int track = QJGetInt32(args, 0);
  PoseForInstance(self, skeleton);
  // Only whole frames count, so 30.7 becomes 30. A track with no whole frame leaves the result at
  // -1 and avoids a division by zero.
  const float frames = std::trunc(skeleton->FrameCount(nullptr, track));
  if (frames == 0) return;
  // The frame is cut to a whole number as well: frame 14.6 of 30 gives 14 / 30, about 0.467. The
  // result is then held between 0 and 1.
  const float position = std::trunc(skeleton->ImageIndex(track)) / frames;
  RValue_SetReal(&result, std::fmin(1.0f, std::fmax(0.0f, position)));
}

void F_SkeletonAnimationSetPosition(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self, 0);
  // Both arguments are read before the skeleton test, so they are read even when there is nothing
  // to move. The result is 0 on every path.
  const int track = QJGetInt32(args, 0);
  const float position = QJGetFloat(args, 1);
  RValue_SetReal(&result, 0);
  if (skeleton == nullptr) return;
  // Cut to whole frames; with none there is no frame to choose.
  const int count = int(skeleton->FrameCount(nullptr, track));
  if (count == 0) return;
  // Keeps the part after the decimal point, so positions repeat every 1. For 20 frames, 1.25 gives
  // 0.25 and frame 5, -0.25 becomes 0.75 and frame 15, and exactly 1 gives frame 0, not the last
  // one.
  float fraction = position - std::trunc(position);
  if (std::isnan(position)) fraction = position;
  if (fraction < 0) fraction += 1;
  // A NaN position picks frame 0 rather than converting NaN to an integer.
  const float scaled = float(count) * fraction;
  int frame = scaled > 0 ? int(scaled) : 0;
  // Needed because rounding can lift the fraction to 1: -1e-9 plus 1 is 1 as a float, so 20 frames
  // would give frame 20, and this brings it back to 19.
  if (frame >= count) frame = count - 1;
  skeleton->SetImageIndex(track, float(frame));
}

void F_SkeletonAnimationIsLooping(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  const int track = QJGetInt32(args, 0);
  // Answers with a bool, so an instance without a skeleton gives false and not -1.
  RValue_SetBool(&result, skeleton != nullptr && skeleton->Looping(track));
}

void F_SkeletonAnimationIsFinished(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  const int track = QJGetInt32(args, 0);
  // Posed first so that the answer is for the instance's current image index and not for the last
  // pose.
  if (skeleton != nullptr) PoseForInstance(self, skeleton);
  RValue_SetBool(&result, skeleton != nullptr && skeleton->Finished(track));
}

void F_SkeletonAnimationGetEventFrames(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  std::vector<float> frames;
  if (skeleton != nullptr)
    frames = skeleton->GetAnimationEventFrames(QJGetString(args, 0), QJGetString(args, 1));
  // No skeleton and no matching event give the same answer: an array holding the single value -1,
  // not an empty one.
  if (frames.empty()) {
    CreateArray(&result, 1, -1.0);
    return;
  }
  // Starts empty and grows by one real per event frame.
  CreateArray(&result, 0);
  for (const float frame : frames) {
    RValue value{};
    RValue_SetReal(&value, frame);
    AddRValueToArray(&result, &value);
  }
}

void F_SkeletonSetDrawCollision(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  // A setting of this one instance's skeleton.
  skeleton->SetDrawCollision(QJGetBool(args, 0));
  RValue_SetReal(&result, 1);
}

void F_DrawEnableSkeletonBlendmodes(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  // A global switch for all skeletons, which is why this handler needs neither a self instance nor
  // a skeleton.
  g_SkeletonPerSlotBlendModes = QJGetBool(args, 0);
  RValue_SetReal(&result, -1);
}

void F_DrawGetEnableSkeletonBlendmodes(RValue& result, CInstance*, CInstance*, int, RValue*) {
  RValue_SetReal(&result, g_SkeletonPerSlotBlendModes ? 1 : 0);
}

// ---- bounds ----

void F_SkeletonGetMinmax(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  // A failed query may have written some of the values already, so all four are set back to 0. The
  // script then gets [0, 0, 0, 0].
  if (skeleton == nullptr || !skeleton->GetBoundingBox(minX, minY, maxX, maxY)) minX = minY = maxX = maxY = 0;
  CreateArray(&result, 4, double(minX), double(minY), double(maxX), double(maxY));
}

void F_SkeletonGetNumBounds(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  // Starts from 0, so an instance without a skeleton simply has no bounds.
  CSkeletonInstance* skeleton = SelfSkeleton(result, self, 0);
  if (skeleton != nullptr) RValue_SetReal(&result, skeleton->GetNumBoundingBoxAttachments());
}

void F_SkeletonGetBounds(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  const int index = QJGetInt32(args, 0);
  std::string name;
  int count = 0;
  std::vector<float> vertices;
  if (skeleton == nullptr || !skeleton->GetBoundingBoxAttachment(index, &name, &count, &vertices)) {
    // Without such a box the array is [0, ""], so a script can read the first two elements without
    // a test.
    CreateArrayValOrString(&result, 2, 0.0, static_cast<const char*>(nullptr), 0.0, "");
    return;
  }
  // Each element is passed as a number and a text: a null text for the count, and the name as text
  // for the second element. The vertex values follow from index 2 on.
  CreateArrayValOrString(&result, 2, double(count), static_cast<const char*>(nullptr), 0.0, name.c_str());
  for (const float v : vertices) {
    RValue value{};
    RValue_SetReal(&value, v);
    AddRValueToArray(&result, &value);
  }
}

// The slots under (x, y), topmost first, appended to the list: the
// instance's skeleton posed at its image index (wrapped into the
// animation) where the instance is. The result carries nothing.
void F_SkeletonFindSlot(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  QJEnsureSelfInstance(self);
  // All three arguments are read before any early return below.
  const float x = QJGetFloat(args, 0), y = QJGetFloat(args, 1);
  CDS_List* list = F_DsListGetCDS(QJGetInt32(args, 2));
  CSprite* sprite = Sprite_Data(self->i_spriteindex);
  if (list == nullptr || sprite == nullptr || !sprite->IsSkeleton()) return;
  CSkeletonInstance* skeleton = self->SkeletonAnimation();
  if (skeleton == nullptr) return;
  float frame = self->GetImageIndex();
  const float count = skeleton->FrameCount(sprite, 0);
  // A frame outside the animation is brought back into it, so frame 23 of 20 becomes 3. With a
  // count of 0 there is nothing to wrap by and the frame is used as it is.
  if (count > 0 && (frame < 0 || frame >= count)) frame = fwrap(frame, count);
  // Unlike PoseForInstance this passes the instance itself and no sprite, and it leaves
  // i_imagedelta as it is.
  skeleton->SetAnimationTransform(frame, self->i_x, self->i_y, self->i_imagescalex, self->i_imagescaley,
                                  self->i_imageangle, self, nullptr);
  for (const std::string& name : skeleton->SlotsAtPoint(x, y)) {
    RValue value{};
    QJSetString(&value, name.c_str());
    list->Add(&value);
    // Each name's value is released after it was added, so the loop carries no string over to the
    // next slot.
    FREE_RValue(&value);
  }
}

// ---- attachments and skins ----

bool IsNumber(const RValue& value) {
  // Lets the -1 test below convert only real and integer kinds; other kinds go on to the string or
  // sprite case.
  const int kind = value.Kind();
  return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

void F_SkeletonSetAttachment(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const char* slot = QJGetString(args, 0);
  // The number -1 passes a null name to SetAttachment. Any other number falls through to the
  // sprite case, so 5 is taken as sprite 5.
  if (IsNumber(args[1]) && REAL_RValue_Ex(&args[1]) == -1) {
    skeleton->SetAttachment(slot, nullptr, false);
  } else if (args[1].Kind() == VALUE_STRING) {
    skeleton->SetAttachment(slot, QJGetString(args, 1), false);
  } else {
    // A sprite: shown under its own name, made from its first frame once.
    const CSprite* sprite = Sprite_Data(QJGetRef(args, 1, REFTYPE_SPRITE, Sprite_Exists));
    // The sprite's name is the key of the attachment, so a sprite without a name cannot be used
    // and the result stays -1.
    if (sprite == nullptr || sprite->i_name == nullptr) return;
    // The lookup is by name within the slot, so a second call with the same sprite finds the
    // attachment and does not build it again.
    if (skeleton->FindAttachment(slot, sprite->i_name, false) == nullptr)
      skeleton->CreateAttachment(sprite->i_name, sprite, 0, float(sprite->i_xorigin),
                                 float(sprite->i_yorigin), 1, 1, 0, int(0xFFFFFFFF), 1, false);
    skeleton->SetAttachment(slot, sprite->i_name, false);
  }
  RValue_SetReal(&result, 1);
}

void F_SkeletonGetAttachment(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  const char* slot = QJGetString(args, 0);
  // Answers with a string, empty when there is no skeleton, in place of the default -1.
  QJSetString(&result, skeleton != nullptr ? skeleton->GetAttachment(slot) : "");
}

// One body for four built-ins. Colour decides whether arguments 8 and 9 are read, which is why
// those forms are bound with ten arguments and the others with eight. Replace is handed on to
// CreateAttachment, which acts on it.
template <bool Colour, bool Replace>
void F_SkeletonCreateAttachment(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const int spriteIndex = QJGetRef(args, 1, REFTYPE_SPRITE, Sprite_Exists, true);
  const int frame = QJGetInt32(args, 2);
  const CSprite* sprite = Sprite_Data(spriteIndex);
  // A missing sprite or a negative frame leaves the result at -1 without a message.
  if (sprite == nullptr || frame < 0) return;
  // Only bitmap sprites can become attachments. This is written to the console and not raised as a
  // script error, so the script sees just the -1.
  if (sprite->i_kind != 0) {
    rel_csol->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                     sprite->i_name != nullptr ? sprite->i_name : "");
    return;
  }
  const char* name = QJGetString(args, 0);
  const float x = QJGetFloat(args, 3), y = QJGetFloat(args, 4), xscale = QJGetFloat(args, 5),
              yscale = QJGetFloat(args, 6), rotation = QJGetFloat(args, 7);
  // Without colour arguments the attachment gets a colour with every bit set and an alpha of 1.
  const int colour = Colour ? QJGetInt32(args, 8) : int(0xFFFFFFFF);
  const float alpha = Colour ? QJGetFloat(args, 9) : 1.0f;
  // The result turns to 1 only when the attachment was really made; otherwise the -1 stays.
  if (skeleton->CreateAttachment(name, sprite, frame, x, y, xscale, yscale, rotation, colour, alpha, Replace))
    RValue_SetReal(&result, 1);
}

void F_SkeletonDestroyAttachment(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  // Overwrites the -1: this built-in answers undefined whether or not something was destroyed.
  RValue_SetUndefined(&result);
  if (skeleton == nullptr) return;
  const char* name = QJGetString(args, 0);
  // An unknown name is only noted on the debug console; the script carries on.
  if (!skeleton->DestroyAttachment(name))
    dbg_csol->Output("skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n",
                     name);
}

void F_SkeletonAttachmentExists(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  // Gives three answers: undefined without a skeleton, otherwise true or false.
  RValue_SetUndefined(&result);
  if (skeleton == nullptr) return;
  const char* name = QJGetString(args, 0);
  bool found = false;
  // Walks the runtime attachments by index, skips null entries and stops at the first equal name.
  for (int i = 0; i < skeleton->RuntimeAttachmentCount() && !found; ++i)
    found = skeleton->RuntimeAttachment(i) != nullptr && skeleton->RuntimeAttachment(i)->name == name;
  RValue_SetBool(&result, found);
}

void F_SkeletonSetSkin(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  // The object's kind is checked before the cast, because a script can pass any struct here.
  // Whatever is not a skin object is read as a skin name below.
  if (args[0].Kind() == VALUE_OBJECT && args[0].pObj != nullptr &&
      args[0].pObj->m_kind == OBJECT_KIND_SKELETON_SKIN) {
    skeleton->SelectSkin(static_cast<CSkeletonSkin*>(args[0].pObj));
    return;  // the result stays -1
  }
  skeleton->SelectSkin(QJGetString(args, 0));
  RValue_SetReal(&result, 1);
}

void F_SkeletonGetSkin(RValue& result, CInstance* self, CInstance*, int, RValue*) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  // The skin's name, or an empty string when there is no skeleton.
  QJSetString(&result, skeleton != nullptr ? skeleton->GetSkin() : "");
}

void F_SkeletonCreateSkinFromSkins(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  // The result is undefined unless a skin is made, so this handler does not use SelfSkeleton with
  // its -1.
  RValue_SetUndefined(&result);
  QJEnsureSelfInstance(self);
  const char* name = QJGetString(args, 0);
  if (args[1].Kind() != VALUE_ARRAY)
    QJError("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array", KindName(&args[1]));
  // Holds pointers into the strings of the script's array and no copies, so it is good only while
  // that array is unchanged. It is used up by the call below.
  std::vector<const char*> names;
  const RefDynamicArrayOfRValue* array = args[1].pRefArray;
  // An array value without storage counts as an empty list of skins.
  const int length = array != nullptr ? array->m_length : 0;
  for (int i = 0; i < length; ++i) {
    RValue* element = &array->m_Array[i];
    if (element->Kind() != VALUE_STRING)
      QJError("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String", i,
              KindName(element));
    names.push_back(element->pRefString != nullptr ? element->pRefString->get() : "");
  }
  // Looked up only after the arguments were checked, so a wrong type is reported even for an
  // instance without a skeleton.
  CSkeletonInstance* skeleton = self->SkeletonAnimation();
  if (skeleton == nullptr) return;
  CSkeletonSkin* skin = skeleton->CreateSkinFromSkins(name, names.data(), int(names.size()));
  if (skin != nullptr) RValue_SetObject(&result, skin);
}

// ---- bones and slot colours ----

void F_SkeletonGetBoneData(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  // The result tells three cases apart: -1 for no skeleton, 0 when the call failed and 1 when it
  // worked. The other three bone built-ins answer the same way.
  RValue_SetReal(&result, skeleton->GetBoneData(QJGetString(args, 0), QJGetInt32(args, 1)) ? 1 : 0);
}

void F_SkeletonSetBoneData(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  RValue_SetReal(&result, skeleton->SetBoneData(QJGetString(args, 0), QJGetInt32(args, 1)) ? 1 : 0);
}

void F_SkeletonGetBoneState(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  // The bone state calls also take the instance's image angle; the bone data calls do without it.
  const bool done = skeleton->GetBoneState(self->i_imageangle, QJGetString(args, 0), QJGetInt32(args, 1));
  RValue_SetReal(&result, done ? 1 : 0);
}

void F_SkeletonSetBoneState(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const bool done = skeleton->SetBoneState(self->i_imageangle, QJGetString(args, 0), QJGetInt32(args, 1));
  RValue_SetReal(&result, done ? 1 : 0);
}

void F_SkeletonSlotColourSet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  if (skeleton == nullptr) return;
  const char* slot = QJGetString(args, 0);
  // Colour and alpha are set by separate calls, both for the slot name read above.
  skeleton->SetSlotColour(slot, QJGetInt32(args, 1));
  skeleton->SetSlotAlpha(slot, QJGetFloat(args, 2));
  RValue_SetReal(&result, 1);
}

void F_SkeletonSlotColourGet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  // The packed colour is handed back as a real; -1 is left for an instance without a skeleton.
  if (skeleton != nullptr) RValue_SetReal(&result, double(skeleton->GetSlotColour(QJGetString(args, 0))));
}

void F_SkeletonSlotAlphaGet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  // As with the colour, -1 means that there is no skeleton.
  if (skeleton != nullptr) RValue_SetReal(&result, skeleton->GetSlotAlpha(QJGetString(args, 0)));
}

void F_SkeletonSlotDataInstance(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  // A null self ends here with -1, before the self check inside SelfSkeleton is reached.
  if (self == nullptr) return;
  CSkeletonInstance* skeleton = SelfSkeleton(result, self);
  CDS_List* list = F_DsListGetCDS(QJGetInt32(args, 0));
  // Either one missing leaves the -1; the list is filled only when both exist.
  if (skeleton == nullptr || list == nullptr) return;
  skeleton->GetSlotData(list);
  RValue_SetReal(&result, 1);
}

// ---- a skeleton sprite's lists ----

template <void (CSkeletonSprite::*List)(CDS_List*) const>
void SpriteList(RValue& result, RValue* args, const char* error, double done) {
  // The list to fetch is a template argument, a pointer to a CSkeletonSprite method, so five
  // built-ins share these checks and differ in that method, the error text and the value given on
  // success.
  RValue_SetReal(&result, -1);
  const CSprite* sprite = Sprite_Data(QJGetRef(args, 0, REFTYPE_SPRITE, Sprite_Exists, true));
  // A sprite of the wrong kind is a script error with the caller's text, while a missing list
  // below just leaves -1.
  if (sprite == nullptr || !sprite->IsSkeleton() || sprite->i_skeleton == nullptr) {
    QJError("%s", error);
    return;
  }
  CDS_List* list = F_DsListGetCDS(QJGetInt32(args, 1));
  if (list == nullptr) return;
  (sprite->i_skeleton->*List)(list);
  RValue_SetReal(&result, done);
}

// Passes -1 as the success value, like the skin, bone and slot lists, so the result does not show
// whether the list was filled; the script has to look at the list.
void F_SkeletonAnimationList(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  SpriteList<&CSkeletonSprite::GetAnimationList>(result, args,
                                                 "skeleton_animation_list: Sprite is not a Skeleton", -1);
}
void F_SkeletonSkinList(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  SpriteList<&CSkeletonSprite::GetSkinList>(result, args, "skeleton_skin_list: Sprite is not a Skeleton", -1);
}
void F_SkeletonBoneList(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  SpriteList<&CSkeletonSprite::GetBoneList>(result, args, "skeleton_bone_list: Sprite is not a Skeleton", -1);
}
void F_SkeletonSlotList(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  SpriteList<&CSkeletonSprite::GetSlotList>(result, args, "skeleton_slot_list: Sprite is not a Skeleton", -1);
}
// The only one of the five whose result changes to 1 once the list was filled.
void F_SkeletonSlotData(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  SpriteList<&CSkeletonSprite::GetSlotData>(result, args, "skeleton_slot_map: Sprite is not a Skeleton", 1);
}

}  // namespace

// Binds the handlers to their script names. The number given to Padded covers optional arguments
// too: skeleton_animation_set uses 2 although its loop flag may be left out, and the handler goes
// by the count to choose the default.
void InstallSkeletonFunctions() {
  Function_Replace("skeleton_animation_set", Padded<2, F_SkeletonSetAnimation>);
  Function_Replace("skeleton_animation_set_ext", Padded<3, F_SkeletonSetAnimationExt>);
  Function_Replace("skeleton_animation_get", Padded<1, F_SkeletonGetAnimation>);
  // Same handler as the name above; the count of arguments picks the track.
  Function_Replace("skeleton_animation_get_ext", Padded<1, F_SkeletonGetAnimation>);
  Function_Replace("skeleton_animation_mix", Padded<3, F_SkeletonAnimationMix>);
  Function_Replace("skeleton_animation_clear", Padded<3, F_SkeletonClearAnimation>);
  Function_Replace("skeleton_animation_get_duration", Padded<1, F_SkeletonGetDuration>);
  Function_Replace("skeleton_animation_get_frames", Padded<1, F_SkeletonGetFrames>);
  Function_Replace("skeleton_animation_get_frame", Padded<1, F_SkeletonAnimationGetFrame>);
  Function_Replace("skeleton_animation_set_frame", Padded<2, F_SkeletonAnimationSetFrame>);
  Function_Replace("skeleton_animation_get_position", Padded<1, F_SkeletonAnimationGetPosition>);
  Function_Replace("skeleton_animation_set_position", Padded<2, F_SkeletonAnimationSetPosition>);
  Function_Replace("skeleton_animation_is_looping", Padded<1, F_SkeletonAnimationIsLooping>);
  Function_Replace("skeleton_animation_is_finished", Padded<1, F_SkeletonAnimationIsFinished>);
  Function_Replace("skeleton_animation_get_event_frames", Padded<2, F_SkeletonAnimationGetEventFrames>);
  // Bound without Padded, like the other built-ins here that read no arguments.
  Function_Replace("skeleton_get_minmax", F_SkeletonGetMinmax);
  Function_Replace("skeleton_get_num_bounds", F_SkeletonGetNumBounds);
  Function_Replace("skeleton_get_bounds", Padded<1, F_SkeletonGetBounds>);
  Function_Replace("skeleton_find_slot", Padded<3, F_SkeletonFindSlot>);
  Function_Replace("skeleton_collision_draw_set", Padded<1, F_SkeletonSetDrawCollision>);
  Function_Replace("skeleton_attachment_set", Padded<2, F_SkeletonSetAttachment>);
  Function_Replace("skeleton_attachment_get", Padded<1, F_SkeletonGetAttachment>);
  // The template flags and the padding belong together: 8 for the forms without colour, 10 for
  // those with colour and alpha.
  Function_Replace("skeleton_attachment_create", Padded<8, F_SkeletonCreateAttachment<false, false>>);
  ReplaceBothSpellings("skeleton_attachment_create_color", "skeleton_attachment_create_colour",
                       Padded<10, F_SkeletonCreateAttachment<true, false>>);
  Function_Replace("skeleton_attachment_replace", Padded<8, F_SkeletonCreateAttachment<false, true>>);
  ReplaceBothSpellings("skeleton_attachment_replace_color", "skeleton_attachment_replace_colour",
                       Padded<10, F_SkeletonCreateAttachment<true, true>>);
  Function_Replace("skeleton_attachment_destroy", Padded<1, F_SkeletonDestroyAttachment>);
  Function_Replace("skeleton_attachment_exists", Padded<1, F_SkeletonAttachmentExists>);
  Function_Replace("skeleton_skin_set", Padded<1, F_SkeletonSetSkin>);
  Function_Replace("skeleton_skin_get", F_SkeletonGetSkin);
  Function_Replace("skeleton_skin_create", Padded<2, F_SkeletonCreateSkinFromSkins>);
  Function_Replace("skeleton_bone_data_get", Padded<2, F_SkeletonGetBoneData>);
  Function_Replace("skeleton_bone_data_set", Padded<2, F_SkeletonSetBoneData>);
  Function_Replace("skeleton_bone_state_get", Padded<2, F_SkeletonGetBoneState>);
  Function_Replace("skeleton_bone_state_set", Padded<2, F_SkeletonSetBoneState>);
  ReplaceBothSpellings("skeleton_slot_color_set", "skeleton_slot_colour_set",
                       Padded<3, F_SkeletonSlotColourSet>);
  ReplaceBothSpellings("skeleton_slot_color_get", "skeleton_slot_colour_get",
                       Padded<1, F_SkeletonSlotColourGet>);
  Function_Replace("skeleton_slot_alpha_get", Padded<1, F_SkeletonSlotAlphaGet>);
  Function_Replace("skeleton_slot_data_instance", Padded<1, F_SkeletonSlotDataInstance>);
  Function_Replace("skeleton_animation_list", Padded<2, F_SkeletonAnimationList>);
  Function_Replace("skeleton_skin_list", Padded<2, F_SkeletonSkinList>);
  Function_Replace("skeleton_bone_list", Padded<2, F_SkeletonBoneList>);
  Function_Replace("skeleton_slot_list", Padded<2, F_SkeletonSlotList>);
  Function_Replace("skeleton_slot_data", Padded<2, F_SkeletonSlotData>);
  Function_Replace("draw_enable_skeleton_blendmodes", Padded<1, F_DrawEnableSkeletonBlendmodes>);
  Function_Replace("draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendmodes);
}
