/*
 * Builds a live skeleton with its own animation state over a sprite's shared skeleton data, then
 * lets scripts change its skin, slots, attachments and bones. Setup comes first, and without data
 * the skeleton stays null and later calls do nothing or report nothing. A change of skin resets
 * the slots, so attachments and tints go on after it. Slots hold bare pointers to attachments made
 * at run time, which this instance owns, so they are switched over before such an attachment is
 * freed. Bone values pass through ds maps, with positions turned between the skeleton's world and
 * the screen.
 */
#include "Files/Sprite/SkeletonInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Files/Base/Console.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SkeletonSkin.h"
#include "Files/Sprite/Sprite.h"

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180;
// A world position this close to the bone's is taken as unchanged.
constexpr float kMovedEpsilon = 0.01f;

// Keeps null away from %s formats and string constructors, where it is undefined behaviour.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The number under key; false when missing or not a number.
bool MapNumber(const CDS_Map* map, const char* key, float& out) {
  RValue name{};
  QJSetString(&name, key);
  const MapStore* entry = map->Find(&name);
  // The key is only needed for the lookup, so it is freed here, ahead of both the missing and the
  // found path; the entry belongs to the map.
  FREE_RValue(&name);
  // Callers pass the bone's own field as out, so a key that is missing or not a number leaves that
  // field as it was.
  if (entry == nullptr) return false;
  switch (entry->m_value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      out = float(REAL_RValue_Ex(&entry->m_value));
      return true;
    default:
      return false;
  }
}

// An unknown texture gives zeros, inverse sizes included, so texture coordinates computed from
// them come out as 0 without any division.
void TextureSize(int textureId, int& width, int& height, float& inverseWidth, float& inverseHeight) {
  const TextureTableEntry* entry = GR_Texture_Get(textureId, true, false, false, false);
  width = entry != nullptr ? entry->width : 0;
  height = entry != nullptr ? entry->height : 0;
  inverseWidth = entry != nullptr ? entry->inverseTextureWidth : 0;
  inverseHeight = entry != nullptr ? entry->inverseTextureHeight : 0;
}

}  // namespace

CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite* sprite) {
  if (sprite != nullptr && sprite->HasData()) SetupSkeletonData(sprite->Data());
}

// The steps build on each other: the skin selection resets the slots, the run-time attachments
// must exist before slots can show them, and the slots are filled last.
CSkeletonInstance::CSkeletonInstance(const CSkeletonInstance& source) {
  SetupSkeletonData(source.m_data);
  if (m_skeleton == nullptr) return;
  // One reference of the copy's own on a shared skin object.
  if (source.m_runtimeSkin != nullptr)
    SelectSkin(source.m_runtimeSkin);
  else
    SelectSkin(source.GetSkin());
  // Each attachment is rebuilt with its own atlas and page record, so destroying one in the source
  // leaves the copy's slots pointing at live objects.
  for (const Runtime& made : source.m_runtime) {
    const skel::RegionAttachment& a = *made.attachment;
    const skel::AtlasRegion* r = a.region;
    if (r == nullptr) continue;
    CreateAttachment(a.name.c_str(), r->page->name.c_str(), made.record->textureId, r->width, r->height, r->u,
                     r->v, r->u2, r->v2, a.x, a.y, a.scaleX, a.scaleY, a.rotation, a.color, false);
  }
  const skel::Skeleton& from = *source.m_skeleton;
  // Attachments are looked up again by name in the copy, because the source's pointers may lead to
  // run-time attachments that the source owns.
  for (const skel::Slot& slot : from.slots)
    if (slot.attachment != nullptr)
      SetAttachment(slot.data->name.c_str(), slot.attachment->name.c_str(), false);
  CopyAnimationFrom(source);
}

// The order matters. The skin is detached while the skeleton still exists, the state goes before
// the state data it was built on, and the run-time attachments go last because the skeleton's
// slots point at them.
CSkeletonInstance::~CSkeletonInstance() {
  ReleaseRuntimeSkin();
  m_state.reset();
  m_stateData.reset();
  m_skeleton.reset();
  m_runtime.clear();
}

void CSkeletonInstance::ReleaseRuntimeSkin() {
  if (m_runtimeSkin == nullptr) return;
  // The skeleton lets go of the skin before the reference is dropped, so it never holds a skin
  // that this instance no longer keeps alive.
  if (m_skeleton != nullptr) m_skeleton->SetSkin(nullptr);
  m_runtimeSkin->RemoveGlobalRef();
  m_runtimeSkin = nullptr;
}

void CSkeletonInstance::SetupSkeletonData(skel::SkeletonData* data) {
  m_data = data;
  if (data == nullptr) return;
  m_skeleton = std::make_unique<skel::Skeleton>(data);
  m_stateData = std::make_unique<skel::AnimationStateData>(data);
  m_state = std::make_unique<skel::AnimationState>(m_stateData.get());
  m_state->rendererObject = this;
  // The listener captures this, so the instance must stay at one address; the copy constructor
  // makes a new state with its own listener for that reason. It is set before the first animation
  // is selected.
  m_state->listener = [this](skel::AnimationState&, skel::EventType type, int track,
                             const skel::Event* event) { EventCallback(track, type, event); };
  if (!data->animations.empty()) SelectAnimationExt(data->animations.front()->name.c_str(), 0, true, nullptr);
  // The cast picks the overload by name, since a plain nullptr would fit both SelectSkin methods.
  SelectSkin(static_cast<const char*>(nullptr));
  // Nothing is posed yet: the first pose computes world transforms and
  // bounds even at the origin, for a skeleton without animations too.
  m_dirty = true;
}

// ---- skins ----

CSkeletonSkin* CSkeletonInstance::CreateSkinFromSkins(const char* name, const char* const* skins, int count) {
  // A name that is null or missing costs only a console line; when none is found the result is an
  // empty skin object, not null.
  if (m_data == nullptr) return nullptr;
  auto* combined = new skel::Skin(OrEmpty(name));
  for (int i = 0; i < count; ++i) {
    const skel::Skin* skin = skins[i] != nullptr ? m_data->FindSkin(skins[i]) : nullptr;
    if (skin == nullptr) {
      dbg_csol->Output("Skin %s not found in skeleton\n", OrEmpty(skins[i]));
      continue;
    }
    combined->CopySkin(*skin);
  }
  return new CSkeletonSkin(combined, true);
}

void CSkeletonInstance::SelectSkin(const char* name) {
  if (m_skeleton == nullptr) return;
  // Releasing a skin object also clears the skeleton's skin, so the name comparison below cannot
  // match it. With an object named "red" shown, selecting "red" by name still switches to the
  // data's own skin.
  if (m_runtimeSkin != nullptr) ReleaseRuntimeSkin();
  if (name == nullptr) {
    // Without a default skin, null leaves a skin chosen by name in place, while a skin object has
    // already been taken off above.
    if (m_data->defaultSkin == nullptr) return;
    name = m_data->defaultSkin->Name().c_str();
  }
  if (m_skeleton->skin != nullptr && m_skeleton->skin->Name() == name) return;
  m_skeleton->SetSkinByName(name);
  // Run-time attachments and tints put on slots earlier are lost here, so callers set them after
  // choosing the skin.
  SetOnlySkinSlots(m_skeleton.get());
}

void CSkeletonInstance::SelectSkin(CSkeletonSkin* skin) {
  // Null is ignored here, unlike in the overload by name, where it means the default skin.
  if (m_skeleton == nullptr || skin == nullptr || skin->Skin() == nullptr) return;
  if (m_skeleton->skin == skin->Skin()) return;
  ReleaseRuntimeSkin();
  m_runtimeSkin = skin;
  // This reference is the one ReleaseRuntimeSkin gives back, so the two calls must stay paired.
  // The old object was released above, before its pointer was overwritten.
  skin->AddGlobalRef();
  m_skeleton->SetSkin(skin->Skin());
  SetOnlySkinSlots(m_skeleton.get());
}

void CSkeletonInstance::SetOnlySkinSlots(skel::Skeleton* skeleton) {
  if (skeleton != nullptr) skeleton->SetSlotsToSetupPose();
}

const char* CSkeletonInstance::GetSkin() const {
  // The text is the shown skin's own string and lives only as long as that skin.
  return m_skeleton != nullptr && m_skeleton->skin != nullptr ? m_skeleton->skin->Name().c_str() : "";
}

// ---- attachments ----

void CSkeletonInstance::SetAttachment(const char* slotName, const char* attachment, bool customOnly) {
  if (m_skeleton == nullptr) {
    dbg_csol->Output("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
                     OrEmpty(attachment), OrEmpty(slotName));
    return;
  }
  // A skin is required even for clearing a slot or showing a run-time attachment, because this
  // check comes before both.
  if (m_skeleton->skin == nullptr) {
    dbg_csol->Output("Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
                     OrEmpty(attachment), OrEmpty(slotName));
    return;
  }
  const int index = slotName != nullptr ? m_skeleton->FindSlotIndex(slotName) : -1;
  if (index < 0) return;
  skel::Slot& slot = m_skeleton->slots[size_t(index)];
  if (attachment == nullptr) {
    slot.SetAttachment(nullptr);
    return;
  }
  if (!customOnly) {
    skel::Attachment* found = m_skeleton->skin->GetAttachment(index, attachment);
    // The data's skins are tried in order until one has the attachment. A skin object combined by
    // a script is not among them, so only the lookup above can find its attachments.
    for (size_t i = 0; found == nullptr && i < m_data->skins.size(); ++i)
      found = m_data->skins[i]->GetAttachment(index, attachment);
    if (found != nullptr) {
      slot.SetAttachment(found);
      return;
    }
  }
  // Reached only when the skins had no match or were left out, so a skin's attachment hides a
  // run-time one of the same name unless customOnly is set.
  for (const Runtime& made : m_runtime) {
    if (made.attachment->name != attachment) continue;
    slot.SetAttachment(made.attachment.get());
    return;
  }
}

const char* CSkeletonInstance::GetAttachment(const char* slotName) const {
  if (m_skeleton == nullptr || slotName == nullptr) return "";
  const skel::Slot* slot = m_skeleton->FindSlot(slotName);
  // For a run-time attachment this text dies with it, so copy it before calling DestroyAttachment
  // or replacing the attachment.
  return slot != nullptr && slot->attachment != nullptr ? slot->attachment->name.c_str() : "";
}

const char* CSkeletonInstance::FindAttachment(const char* slotName, const char* attachment,
                                              bool customOnly) const {
  if (m_skeleton == nullptr || attachment == nullptr) return nullptr;
  // Without a slot name nothing in the skins matches (run-time attachments
  // still do).
  if (!customOnly && slotName != nullptr) {
    const int index = m_skeleton->FindSlotIndex(slotName);
    // The shown skin gets no preference here, unlike in SetAttachment; only the name is returned,
    // so it does not matter which skin holds it.
    for (const auto& skin : m_data->skins)
      if (const skel::Attachment* found = skin->GetAttachment(index, attachment); found != nullptr)
        return found->name.c_str();
  }
  for (const Runtime& made : m_runtime)
    if (made.attachment->name == attachment) return made.attachment->name.c_str();
  return nullptr;
}

// Turns the frame's rectangle on its texture page into texture coordinates and leaves the building
// to the overload below.
bool CSkeletonInstance::CreateAttachment(const char* name, const CSprite* sprite, int frame, float x, float y,
                                         float xscale, float yscale, float rotation, int colour, float alpha,
                                         bool replace) {
  if (sprite == nullptr) return false;
  if (sprite->i_pageEntries == nullptr || sprite->i_numFrames <= 0) {
    rel_csol->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", OrEmpty(sprite->i_name));
    return false;
  }
  // At least 1, so the modulo below never divides by zero, and never above the frame count.
  const int count = std::min(sprite->i_numFrames, std::max(sprite->PageEntryCount(), 1));
  // Wraps in both directions: with 4 frames, frame 5 gives 1, and frame -1 gives -1, then 3.
  const QJTPageEntry* entry = sprite->i_pageEntries[((frame % count) + count) % count];
  if (entry == nullptr) return false;
  int textureWidth = 0, textureHeight = 0;
  float inverseWidth = 0, inverseHeight = 0;
  TextureSize(entry->tp, textureWidth, textureHeight, inverseWidth, inverseHeight);
  // For example, x 64 and w 32 on a texture 256 wide give u 0.25 and u2 0.375.
  const float u = float(entry->x) * inverseWidth, u2 = float(entry->x + entry->w) * inverseWidth;
  const float v = float(entry->y) * inverseHeight, v2 = float(entry->y + entry->h) * inverseHeight;
  // Only a warning: a cropped frame is still used, at its cropped size.
  if (entry->w != entry->ow || entry->h != entry->oh)
    dbg_csol->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n",
                     OrEmpty(sprite->i_name));
  x -= float(entry->XOffset);
  y -= float(entry->YOffset);
  // Red is the low byte: 0x0080FF gives red 1, green about 0.5 and blue 0. Alpha comes from its
  // own argument.
  const skel::Color tint{float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                         float((colour >> 16) & 0xFF) / 255.0f, alpha};
  return CreateAttachment(name, OrEmpty(sprite->i_name), entry->tp, entry->w, entry->h, u, v, u2, v2, x, y,
                          xscale, yscale, rotation, tint, replace);
}

bool CSkeletonInstance::CreateAttachment(const char* name, const char* pageName, int textureId, int width,
                                         int height, float u, float v, float u2, float v2, float x, float y,
                                         float xscale, float yscale, float rotation,
                                         const skel::Color& colour, bool replace) {
  if (m_data == nullptr || name == nullptr) return false;
  int pageWidth = 0, pageHeight = 0;
  float unusedU = 0, unusedV = 0;
  TextureSize(textureId, pageWidth, pageHeight, unusedU, unusedV);
  int replacing = -1;
  for (size_t i = 0; i < m_runtime.size() && replacing < 0; ++i)
    if (m_runtime[i].attachment->name == name) replacing = int(i);
  // Refused before anything is built, so the existing attachment and the slots showing it stay
  // untouched. This check also keeps names unique within m_runtime.
  if (replacing >= 0 && !replace) {
    QJError("Custom attachment with name '%s' already exists", name);
    return false;
  }

  // The attachment's region lives in the atlas, and the atlas page points at the texture record.
  // All three are heap objects held together, so these pointers stay good when the vector grows or
  // the entry is moved.
  Runtime made;
  made.record = std::make_unique<SkeletonPageTexture>(SkeletonPageTexture{nullptr, textureId, true});
  made.atlas = std::make_unique<skel::Atlas>();
  auto page = std::make_unique<skel::AtlasPage>();
  page->name = OrEmpty(pageName);
  page->width = pageWidth, page->height = pageHeight;
  page->rendererObject = made.record.get();
  skel::AtlasPage* madePage = made.atlas->AddPage(std::move(page));
  auto region = std::make_unique<skel::AtlasRegion>();
  region->name = name;
  region->page = madePage;
  region->width = width, region->height = height;
  // Original size equal to actual size means that no trimmed border has to be allowed for.
  region->originalWidth = width, region->originalHeight = height;
  region->u = u, region->v = v, region->u2 = u2, region->v2 = v2;
  made.atlas->AddRegion(std::move(region));

  // The loader finds the region by name in this one-region atlas, so the region's name and the
  // path passed below must be the same text.
  skel::AtlasAttachmentLoader loader(made.atlas.get());
  std::string error;
  const skel::Skin* firstSkin = m_data->skins.empty() ? nullptr : m_data->skins[0].get();
  made.attachment = std::static_pointer_cast<skel::RegionAttachment>(
      loader.CreateAttachment(firstSkin, skel::AttachmentType::Region, name, name, error));
  // On failure the parts built so far free themselves and m_runtime is unchanged.
  if (made.attachment == nullptr) return false;
  skel::RegionAttachment& a = *made.attachment;
  a.width = float(width), a.height = float(height);
  a.scaleX = xscale, a.scaleY = yscale;
  a.x = x, a.y = y;
  a.rotation = rotation;
  a.color = colour;
  // Must follow the assignments above, because the corner offsets are worked out from size, scale,
  // position and rotation.
  skel::RegionAttachment_UpdateOffset(a);

  if (replacing >= 0) {
    // The slots move to the new attachment first, since the assignment below frees the old one.
    // The new attachment's address does not change when made is moved.
    ReplaceSlotAttachments(m_runtime[size_t(replacing)].attachment.get(), made.attachment.get());
    m_runtime[size_t(replacing)] = std::move(made);
  } else {
    m_runtime.push_back(std::move(made));
  }
  return true;
}

// Compares addresses, not names, so a skin's attachment of the same name is left alone. A null
// replacement empties the slots.
void CSkeletonInstance::ReplaceSlotAttachments(const skel::Attachment* old, skel::Attachment* replacement) {
  if (m_skeleton == nullptr) return;
  for (skel::Slot& slot : m_skeleton->slots)
    if (slot.attachment == old) slot.SetAttachment(replacement);
}

bool CSkeletonInstance::DestroyAttachment(const char* name) {
  if (name == nullptr) return false;
  for (auto it = m_runtime.begin(); it != m_runtime.end(); ++it) {
    if (it->attachment->name != name) continue;
    // Slots are emptied before the erase frees the attachment. Erasing moves later entries down,
    // so indices given to RuntimeAttachment shift by one.
    ReplaceSlotAttachments(it->attachment.get(), nullptr);
    m_runtime.erase(it);
    return true;
  }
  return false;
}

skel::RegionAttachment* CSkeletonInstance::RuntimeAttachment(int i) const {
  return i >= 0 && size_t(i) < m_runtime.size() ? m_runtime[size_t(i)].attachment.get() : nullptr;
}

// ---- slots ----

void CSkeletonInstance::SetSlotColour(const char* slotName, int colour) {
  skel::Slot* slot = m_skeleton != nullptr && slotName != nullptr ? m_skeleton->FindSlot(slotName) : nullptr;
  if (slot == nullptr) return;
  // Bits above the low 24 are ignored: 0xFF8000 gives red 0, green about 0.5 and blue 1.
  slot->color.r = float(colour & 0xFF) / 255.0f;
  slot->color.g = float((colour >> 8) & 0xFF) / 255.0f;
  slot->color.b = float((colour >> 16) & 0xFF) / 255.0f;
}

void CSkeletonInstance::SetSlotAlpha(const char* slotName, float alpha) {
  skel::Slot* slot = m_skeleton != nullptr && slotName != nullptr ? m_skeleton->FindSlot(slotName) : nullptr;
  // Stored as given, without clamping, and GetSlotAlpha returns it the same way.
  if (slot != nullptr) slot->color.a = alpha;
}

uint32_t CSkeletonInstance::GetSlotColour(const char* slotName) const {
  const skel::Slot* slot =
      m_skeleton != nullptr && slotName != nullptr ? m_skeleton->FindSlot(slotName) : nullptr;
  if (slot == nullptr) return 0xFFFFFFFFu;
  // Clamping stops a channel from spilling into its neighbour's byte, and the fraction is dropped:
  // 0.5 becomes 127.
  auto channel = [](float value) { return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
  return channel(slot->color.r) | channel(slot->color.g) << 8 | channel(slot->color.b) << 16 | 0xFF000000u;
}

float CSkeletonInstance::GetSlotAlpha(const char* slotName) const {
  const skel::Slot* slot =
      m_skeleton != nullptr && slotName != nullptr ? m_skeleton->FindSlot(slotName) : nullptr;
  return slot != nullptr ? slot->color.a : 1.0f;
}

void CSkeletonInstance::GetSlotData(CDS_List* list) const {
  if (list == nullptr || m_skeleton == nullptr) return;
  // The list is not cleared first, so a second call appends another set of entries.
  for (const skel::Slot& slot : m_skeleton->slots) {
    const char* attachment = slot.attachment != nullptr ? slot.attachment->name.c_str() : "(none)";
    // A new map is made for each slot and nothing here destroys it; the list receives only its id,
    // as a plain number.
    const int map = CreateDsMap(3, "name", 0.0, slot.data->name.c_str(), "bone", 0.0,
                                slot.bone->data->name.c_str(), "attachment", 0.0, attachment);
    RValue value{};
    RValue_SetReal(&value, double(map));
    list->Add(&value);
  }
}

// ---- bones ----

bool CSkeletonInstance::GetBoneData(const char* boneName, int mapIndex) const {
  const skel::BoneData* bone =
      m_data != nullptr && boneName != nullptr ? m_data->FindBone(boneName) : nullptr;
  // Taken before the map is looked up and held until return, so the map pointer stays good while
  // it is filled.
  DS_AutoMutex lock;
  CDS_Map* map = GetDsMap(mapIndex);
  if (bone == nullptr || map == nullptr) return false;
  // Cleared only once both bone and map are known to exist, so a failed call leaves the map's
  // contents alone.
  map->Clear();
  map->Add("length", bone->length, nullptr);
  map->Add("x", bone->x, nullptr);
  map->Add("y", bone->y, nullptr);
  map->Add("angle", bone->rotation, nullptr);
  map->Add("xscale", bone->scaleX, nullptr);
  map->Add("yscale", bone->scaleY, nullptr);
  // A root bone reports an empty parent name here, while GetBoneState leaves the key out.
  map->Add("parent", 0, bone->parent != nullptr ? bone->parent->name.c_str() : "");
  return true;
}

bool CSkeletonInstance::SetBoneData(const char* boneName, int mapIndex) {
  skel::BoneData* bone = m_data != nullptr && boneName != nullptr ? m_data->FindBone(boneName) : nullptr;
  DS_AutoMutex lock;
  const CDS_Map* map = GetDsMap(mapIndex);
  if (bone == nullptr || map == nullptr) return false;
  // Keys absent from the map keep their setup values, so a script may pass only what it wants to
  // change. The parent is not read back.
  MapNumber(map, "length", bone->length);
  MapNumber(map, "x", bone->x);
  MapNumber(map, "y", bone->y);
  MapNumber(map, "angle", bone->rotation);
  MapNumber(map, "xscale", bone->scaleX);
  MapNumber(map, "yscale", bone->scaleY);
  return true;
}

namespace {

// (x, y) turned by degrees about (cx, cy).
void Turn(float degrees, float cx, float cy, float x, float y, float& outX, float& outY) {
  // Turning (1, 0) by 90 degrees about the origin gives (0, 1), which points down where y grows
  // downwards; callers negate the image angle to match the screen.
  const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  outX = c * (x - cx) - s * (y - cy) + cx;
  outY = s * (x - cx) + c * (y - cy) + cy;
}

}  // namespace

bool CSkeletonInstance::GetBoneState(float imageAngle, const char* boneName, int mapIndex) const {
  const skel::Bone* bone =
      m_skeleton != nullptr && boneName != nullptr ? m_skeleton->FindBone(boneName) : nullptr;
  DS_AutoMutex lock;
  CDS_Map* map = GetDsMap(mapIndex);
  if (bone == nullptr || map == nullptr) return false;
  float screenX = 0, screenY = 0;
  // With image angle 90, the skeleton at (100, 100) and the bone at (110, 100), the screen
  // position is (100, 90). The world values are those of the last world transform, so later local
  // changes do not show in them yet.
  Turn(-imageAngle, m_skeleton->x, m_skeleton->y, bone->worldX, bone->worldY, screenX, screenY);
  map->Clear();
  map->Add("x", bone->x, nullptr);
  map->Add("y", bone->y, nullptr);
  map->Add("angle", bone->rotation, nullptr);
  map->Add("xscale", bone->scaleX, nullptr);
  map->Add("yscale", bone->scaleY, nullptr);
  map->Add("worldX", screenX, nullptr);
  map->Add("worldY", screenY, nullptr);
  map->Add("worldAngleX", bone->WorldRotationX() - imageAngle, nullptr);
  map->Add("worldAngleY", bone->WorldRotationY() - imageAngle, nullptr);
  map->Add("worldScaleX", bone->WorldScaleX(), nullptr);
  map->Add("worldScaleY", bone->WorldScaleY(), nullptr);
  map->Add("appliedAngle", bone->arotation, nullptr);
  if (bone->parent != nullptr) map->Add("parent", 0, bone->parent->data->name.c_str());
  return true;
}

bool CSkeletonInstance::SetBoneState(float imageAngle, const char* boneName, int mapIndex) {
  skel::Bone* bone = m_skeleton != nullptr && boneName != nullptr ? m_skeleton->FindBone(boneName) : nullptr;
  DS_AutoMutex lock;
  const CDS_Map* map = GetDsMap(mapIndex);
  if (bone == nullptr || map == nullptr) return false;
  MapNumber(map, "angle", bone->rotation);
  MapNumber(map, "xscale", bone->scaleX);
  MapNumber(map, "yscale", bone->scaleY);
  const float sx = m_skeleton->x, sy = m_skeleton->y;
  float screenX = 0, screenY = 0;
  // The present screen position is the starting value, so a map without worldX or worldY counts as
  // not moved on that axis.
  Turn(-imageAngle, sx, sy, bone->worldX, bone->worldY, screenX, screenY);
  MapNumber(map, "worldX", screenX);
  MapNumber(map, "worldY", screenY);
  float worldX = 0, worldY = 0;
  // The opposite turn from the one above: with image angle 90 about (100, 100), screen (100, 90)
  // goes back to world (110, 100).
  Turn(imageAngle, sx, sy, screenX, screenY, worldX, worldY);
  // Turning there and back leaves rounding errors, so an exact comparison would report moves
  // nobody made. Written with a negated less-than, the test also counts NaN as moved.
  const bool moved = !(std::fabs(worldX - bone->worldX) < kMovedEpsilon) ||
                     !(std::fabs(worldY - bone->worldY) < kMovedEpsilon);
  // A changed world position wins: x and y from the map are used only when the bone was not moved
  // in the world.
  if (!moved) {
    MapNumber(map, "x", bone->x);
    MapNumber(map, "y", bone->y);
    return true;
  }
  if (bone->parent != nullptr) {
    // Turns the world position into the parent's space, using the parent's transform as last
    // computed, so move a parent and update its transform before placing its children.
    skel::Bone_WorldToLocal(*bone->parent, worldX, worldY, bone->x, bone->y);
  } else {
    // The root's position lies in the skeleton's own space: its place, its
    // scale and the flip of the y axis.
    const float scaleY = m_skeleton->yDown ? -m_skeleton->scaleY : m_skeleton->scaleY;
    // With the skeleton at x 100 and scale 2, world x 110 gives a local x of 5. A zero scale has
    // no inverse, so the old value stays.
    if (m_skeleton->scaleX != 0) bone->x = (worldX - sx) / m_skeleton->scaleX;
    if (scaleY != 0) bone->y = (worldY - sy) / scaleY;
  }
  // Only local values were written; the bone's world position follows at the next world transform.
  return true;
}
