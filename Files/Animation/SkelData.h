#pragma once

// Shared, read-only half of a skeleton: bones, slots, skins with their
// attachments, events and animations as read from a skeleton's JSON. One
// SkeletonData serves every posed Skeleton made from it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Files/Animation/SkelAtlas.h"

namespace skel {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };
enum class BlendMode { Normal, Additive, Multiply, Screen };

struct BoneData {
  int index = 0;
  std::string name;
  BoneData* parent = nullptr;
  float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  TransformMode transformMode = TransformMode::Normal;
  bool skinRequired = false;
};

struct SlotData {
  int index = 0;
  std::string name;
  BoneData* bone = nullptr;
  Color color;
  bool hasDarkColor = false;
  Color darkColor{0, 0, 0, 1};
  std::string attachmentName;  // empty: the slot shows nothing in the setup pose
  BlendMode blendMode = BlendMode::Normal;
};

// The attachment kinds, numbered as the rest of the runner counts them.
enum class AttachmentType {
  Region = 0,
  BoundingBox = 1,
  Mesh = 2,
  LinkedMesh = 3,
  Path = 4,
  Point = 5,
  Clipping = 6
};

struct Attachment {
  explicit Attachment(AttachmentType t, std::string n) : type(t), name(std::move(n)) {}
  virtual ~Attachment() = default;
  AttachmentType type;
  std::string name;
};

struct RegionAttachment : Attachment {
  explicit RegionAttachment(std::string n) : Attachment(AttachmentType::Region, std::move(n)) {}
  std::string path;
  float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 32, height = 32;
  Color color;
  const AtlasRegion* region = nullptr;  // owned by the atlas the loader used
  float offset[8] = {};                 // corners in bone space, from UpdateOffset
  float uvs[8] = {};
};

// Vertices of a mesh, bounding box or clipping polygon. Unweighted: x, y
// pairs in the slot's bone space. Weighted: per vertex a bone count, then that
// many (bone index) entries in `bones` and (x, y, weight) triples in `vertices`.
struct VertexAttachment : Attachment {
  using Attachment::Attachment;
  std::vector<int> bones;  // empty when unweighted
  std::vector<float> vertices;
  int worldVerticesLength = 0;  // 2 per vertex
};

struct MeshAttachment : VertexAttachment {
  explicit MeshAttachment(std::string n) : VertexAttachment(AttachmentType::Mesh, std::move(n)) {}
  std::string path;
  Color color;
  const AtlasRegion* region = nullptr;
  std::vector<float> regionUVs;  // as read, 0-1 within the region
  std::vector<float> uvs;        // within the page, from UpdateUVs
  std::vector<uint16_t> triangles;
  int hullLength = 0;
  std::vector<uint16_t> edges;
  float width = 0, height = 0;
};

struct BoundingBoxAttachment : VertexAttachment {
  explicit BoundingBoxAttachment(std::string n)
      : VertexAttachment(AttachmentType::BoundingBox, std::move(n)) {}
  Color color;
};

struct ClippingAttachment : VertexAttachment {
  explicit ClippingAttachment(std::string n) : VertexAttachment(AttachmentType::Clipping, std::move(n)) {}
  const SlotData* endSlot = nullptr;  // clipping stops after this slot; null: to the end
  Color color;
};

// Corners of a region attachment in its bone's space, from its size, place,
// scale, rotation and the trim of its atlas region (none without region).
void RegionAttachment_UpdateOffset(RegionAttachment& attachment);
// Texture coordinates of a region attachment's corners from its region.
void RegionAttachment_UpdateUVs(RegionAttachment& attachment);
// Page texture coordinates of a mesh from its region.
void MeshAttachment_UpdateUVs(MeshAttachment& mesh);

// Attachments by (slot index, name). Entries keep insertion order for walks.
class Skin {
 public:
  explicit Skin(std::string name) : m_name(std::move(name)) {}
  const std::string& Name() const { return m_name; }

  struct Entry {
    int slotIndex;
    std::string name;
    std::shared_ptr<Attachment> attachment;
  };

  // Replaces any attachment already stored under (slot, name).
  void SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment);
  Attachment* GetAttachment(int slotIndex, const std::string& name) const;
  const std::vector<Entry>& Entries() const { return m_entries; }
  // Adds every attachment of other, sharing them (later entries replace).
  void CopySkin(const Skin& other);

  std::vector<const BoneData*> bones;  // bones this skin needs ("bones" key)

 private:
  std::string m_name;
  std::vector<Entry> m_entries;
  std::map<std::pair<int, std::string>, size_t> m_index;
};

struct EventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  std::string audioPath;
  float volume = 1, balance = 0;
};

// One key's interpolation into the next: linear, stepped, or a cubic Bézier
// per value channel (cx1, cy1, cx2, cy2 each) as the JSON gives it.
struct Curve {
  enum Kind : uint8_t { Linear, Stepped, Bezier } kind = Linear;
  std::vector<float> bezier;
};

enum class TimelineType {
  Rotate,
  Translate,
  TranslateX,
  TranslateY,
  Scale,
  ScaleX,
  ScaleY,
  Shear,
  ShearX,
  ShearY,
  Attachment,
  Rgba,
  Rgb,
  Alpha,
  Rgba2,
  Rgb2,
  Deform,
  DrawOrder,
  Event
};

struct TimelineKey {
  float time = 0;
  std::vector<float> values;  // channel values (colours as r, g, b, a floats; deform vertices)
  std::string name;           // attachment timeline: attachment name, empty for none
  Curve curve;
  int offset = 0;              // deform: first changed float
  std::vector<int> drawOrder;  // draw order keys: slot indices, empty for setup order
  int eventIndex = -1;         // event keys: index into SkeletonData::events
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  bool hasString = false;
  float volume = 1, balance = 0;
};

struct Timeline {
  TimelineType type;
  int target = -1;         // bone or slot index; -1 for draw order and events
  int skin = -1;           // deform: the skin index
  std::string attachment;  // deform: the attachment name
  std::vector<TimelineKey> keys;
};

struct Animation {
  std::string name;
  float duration = 0;
  std::vector<Timeline> timelines;
};

class SkeletonData {
 public:
  std::string name, hash, version, imagesPath, audioPath;
  float x = 0, y = 0, width = 0, height = 0;
  std::vector<std::unique_ptr<BoneData>> bones;
  std::vector<std::unique_ptr<SlotData>> slots;
  std::vector<std::unique_ptr<Skin>> skins;
  Skin* defaultSkin = nullptr;  // the skin named "default", when there is one
  std::vector<std::unique_ptr<EventData>> events;
  std::vector<std::unique_ptr<Animation>> animations;

  BoneData* FindBone(const std::string& name) const;
  SlotData* FindSlot(const std::string& name) const;
  Skin* FindSkin(const std::string& name) const;
  EventData* FindEvent(const std::string& name) const;
  Animation* FindAnimation(const std::string& name) const;
};

}  // namespace skel
