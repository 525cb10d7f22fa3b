// Skeleton JSON reader: skeleton header, bones, slots, skins with their
// attachments, events; animations are read in SkelJsonAnimation.cpp.
#include "Files/Animation/SkelJson.h"

#include <json.h>

#include <climits>
#include <cstring>

#include "Files/Animation/SkelJsonAnimation.h"
#include "Files/Animation/SkelJsonValues.h"
#include "Files/Base/Console.h"
#include "Files/Base/SpineErrors.h"

namespace skel {
namespace json {

namespace {
// Returns 0 to 15 for one hex digit in either case, so 'b' gives 11 and '7' gives 7. Any other
// character gives -1, including the sign or space a library number parser might accept; ParseColor
// relies on that to reject the whole text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Takes six digits (rgb) or eight (rgba), with no leading '#'. Alpha stays 1 when only six are
// given: "ff8000" becomes 1, 128 / 255 = 0.502, 0, 1. The fallback replaces the whole color, never
// single channels, so one bad digit near the end also discards the channels already parsed.
Color ParseColor(const char* text, Color fallback) {
  if (text == nullptr) return fallback;
  const size_t length = std::strlen(text);
  if (length != 6 && length != 8) return fallback;
  float channels[4] = {1, 1, 1, 1};
  // The length is 6 or 8 here, so text[i + 1] is always inside the string and i / 2 runs to 2 or
  // 3.
  for (size_t i = 0; i < length; i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return fallback;
    channels[i / 2] = float(hi * 16 + lo) / 255.0f;
  }
  return {channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace json

namespace {

using namespace skel::json;

// A mesh that borrows its geometry from another one. The parent may sit in a skin that is read
// later, so ReadAttachment records the names here and ResolveLinkedMeshes looks them up once every
// skin is in.
struct LinkedMesh {
  // Shared with the skin that holds the attachment, so filling the mesh through this pointer also
  // fills the one in the skin.
  std::shared_ptr<MeshAttachment> mesh;
  std::string parent;
  std::string skin;  // empty: the default skin
  // Slot of the linked mesh itself; the parent is looked up under the same slot.
  int slotIndex;
};

// State of a single ReadSkeletonData call. The Read methods append to data and look up by name
// what earlier ones put there, so their order matters: bones, slots, skins, linked meshes, events.
// Each returns false after a failure, and the caller then drops the whole SkeletonData, so a
// half-filled one needs no cleanup here.
struct Reader {
  AttachmentLoader* loader;
  std::string error;
  // Owned by ReadSkeletonData, which keeps it alive for as long as the Reader is used.
  SkeletonData* data = nullptr;
  std::vector<LinkedMesh> linkedMeshes;
  std::string skipped;  // constraint kinds met, for the one console line

  // Keeps the first message, the one closest to the cause. It returns false so that a reader can
  // stop and report in one statement: return Fail(...).
  bool Fail(std::string text) {
    if (error.empty()) error = std::move(text);
    return false;
  }

  // An empty array holds no constraint and is not noted. A member of another type is noted without
  // a look at its content. Names are joined with ", " and not checked for repeats, so a caller
  // that may meet a kind twice has to check first, as ReadSkins does.
  void NoteSkipped(json_object* root, const char* key) {
    json_object* v = Member(root, key);
    if (v == nullptr) return;
    if (json_object_is_type(v, json_type_array) && json_object_array_length(v) == 0) return;
    if (!skipped.empty()) skipped += ", ";
    skipped += key;
  }

  bool ReadBones(json_object* root);
  bool ReadSlots(json_object* root);
  bool ReadSkins(json_object* root);
  bool ReadSkin(const char* name, json_object* skinMap, json_object* bonesList);
  bool ReadAttachment(Skin& skin, int slotIndex, const char* key, json_object* map);
  bool ReadVertices(json_object* map, VertexAttachment& attachment, int vertexCount);
  bool ReadEvents(json_object* root);
  bool ResolveLinkedMeshes();
};

// The match is exact and case-sensitive. A missing or unknown mode does not fail the read but
// gives Normal; ReadBlendMode follows the same rule.
TransformMode ReadTransformMode(const char* text) {
  if (text == nullptr) return TransformMode::Normal;
  if (std::strcmp(text, "onlyTranslation") == 0) return TransformMode::OnlyTranslation;
  if (std::strcmp(text, "noRotationOrReflection") == 0) return TransformMode::NoRotationOrReflection;
  if (std::strcmp(text, "noScale") == 0) return TransformMode::NoScale;
  if (std::strcmp(text, "noScaleOrReflection") == 0) return TransformMode::NoScaleOrReflection;
  return TransformMode::Normal;
}

BlendMode ReadBlendMode(const char* text) {
  if (text == nullptr) return BlendMode::Normal;
  if (std::strcmp(text, "additive") == 0) return BlendMode::Additive;
  if (std::strcmp(text, "multiply") == 0) return BlendMode::Multiply;
  if (std::strcmp(text, "screen") == 0) return BlendMode::Screen;
  return BlendMode::Normal;
}

// A missing "bones" array is accepted and leaves the skeleton without bones. Later steps then fail
// only if something names a bone.
bool Reader::ReadBones(json_object* root) {
  json_object* bones = Array(root, "bones");
  if (bones == nullptr) return true;
  const size_t count = json_object_array_length(bones);
  for (size_t i = 0; i < count; ++i) {
    json_object* map = json_object_array_get_idx(bones, i);
    const char* name = String(map, "name");
    if (name == nullptr) return Fail("Bone without a name");
    auto bone = std::make_unique<BoneData>();
    // The index equals the position in data->bones, because the bone is appended at the end of
    // this same pass. Weighted vertices and bone timelines refer to bones by this number.
    bone->index = int(data->bones.size());
    bone->name = name;
    if (const char* parent = String(map, "parent"); parent != nullptr) {
      // FindBone sees only the bones appended so far, so a parent has to stand before its children
      // in the list. This also rules out cycles and a bone that is its own parent.
      bone->parent = data->FindBone(parent);
      if (bone->parent == nullptr) return Fail(std::string("Parent bone not found: ") + parent);
    }
    bone->length = Float(map, "length", 0);
    bone->x = Float(map, "x", 0);
    bone->y = Float(map, "y", 0);
    bone->rotation = Float(map, "rotation", 0);
    // Scale defaults to 1 and the other numbers to 0, so a bone with only a name gets a neutral
    // transform.
    bone->scaleX = Float(map, "scaleX", 1);
    bone->scaleY = Float(map, "scaleY", 1);
    bone->shearX = Float(map, "shearX", 0);
    bone->shearY = Float(map, "shearY", 0);
    bone->transformMode = ReadTransformMode(String(map, "transform"));
    bone->skinRequired = Bool(map, "skin", false);
    data->bones.push_back(std::move(bone));
  }
  return true;
}

bool Reader::ReadSlots(json_object* root) {
  json_object* slots = Array(root, "slots");
  if (slots == nullptr) return true;
  const size_t count = json_object_array_length(slots);
  for (size_t i = 0; i < count; ++i) {
    json_object* map = json_object_array_get_idx(slots, i);
    const char* name = String(map, "name");
    const char* boneName = String(map, "bone");
    if (name == nullptr) return Fail("Slot without a name");
    // A slot without a "bone" key and one naming an unknown bone end in the same error; in the
    // first case the name in the message is empty.
    BoneData* bone = boneName != nullptr ? data->FindBone(boneName) : nullptr;
    if (bone == nullptr) return Fail(std::string("Slot bone not found: ") + (boneName ? boneName : ""));
    auto slot = std::make_unique<SlotData>();
    // As with bones, the index is the position in the list. Skins, timelines and draw order all
    // use it.
    slot->index = int(data->slots.size());
    slot->name = name;
    slot->bone = bone;
    slot->color = ParseColor(String(map, "color"), Color{});
    // The presence of the key alone turns the dark color on. A malformed value still sets
    // hasDarkColor, with black as the color.
    if (const char* dark = String(map, "dark"); dark != nullptr) {
      slot->hasDarkColor = true;
      slot->darkColor = ParseColor(dark, Color{0, 0, 0, 1});
      // Overrides the alpha that an eight-digit text would bring; the dark color's alpha is fixed
      // at 1.
      slot->darkColor.a = 1;
    }
    slot->attachmentName = StringOr(map, "attachment", "");
    slot->blendMode = ReadBlendMode(String(map, "blend"));
    data->slots.push_back(std::move(slot));
  }
  return true;
}

// Tells two layouts apart by length alone. With 4 vertices, exactly 8 numbers are plain x, y pairs
// and bones stays empty; any other length is read as weighted. ReadDeform later uses an empty
// bones list as the sign of the plain layout. A missing list counts as length 0, which is fine for
// 0 vertices and otherwise fails as ending early.
bool Reader::ReadVertices(json_object* map, VertexAttachment& attachment, int vertexCount) {
  attachment.worldVerticesLength = vertexCount * 2;
  json_object* list = Array(map, "vertices");
  const size_t length = list != nullptr ? json_object_array_length(list) : 0;
  auto at = [&](size_t i) { return float(json_object_get_double(json_object_array_get_idx(list, i))); };
  if (length == size_t(vertexCount) * 2) {
    attachment.vertices.resize(length);
    for (size_t i = 0; i < length; ++i) attachment.vertices[i] = at(i);
    return true;
  }
  // Weighted: per vertex a bone count, then (bone, x, y, weight) per bone.
  size_t i = 0;
  // Splits the mixed list in two. For one vertex on bones 0 and 1, the nine numbers 2, 0, x, y, w,
  // 1, x, y, w leave 2, 0, 1 in bones and the two x, y, w triples in vertices.
  for (int v = 0; v < vertexCount; ++v) {
    if (i >= length) return Fail("Vertices of " + attachment.name + " end early");
    const float boneCountValue = at(i++);
    // Written as !(value >= 0) so that NaN fails too. The range is checked before the cast because
    // converting NaN or a too large float to int is undefined. A count equal to the number of
    // bones is allowed.
    if (!(boneCountValue >= 0) || boneCountValue > float(data->bones.size()))
      return Fail("Vertices of " + attachment.name + " name a bad bone count");
    const int boneCount = int(boneCountValue);
    attachment.bones.push_back(boneCount);
    for (int b = 0; b < boneCount; ++b) {
      // A bone entry takes four numbers, so all four must be left before any of them is read.
      if (i + 4 > length) return Fail("Vertices of " + attachment.name + " end early");
      const float boneValue = at(i);
      // Unlike the count above, an index equal to the number of bones is already one too far.
      if (!(boneValue >= 0) || boneValue >= float(data->bones.size()))
        return Fail("Vertices of " + attachment.name + " name a missing bone");
      attachment.bones.push_back(int(boneValue));
      attachment.vertices.push_back(at(i + 1));
      attachment.vertices.push_back(at(i + 2));
      attachment.vertices.push_back(at(i + 3));
      i += 4;
    }
  }
  return true;
}

// A missing list is a failure here, whereas ReadIndices accepts one: a mesh cannot do without
// texture coordinates, but may lack edges.
bool ReadFloats(json_object* list, std::vector<float>& out) {
  if (list == nullptr) return false;
  const size_t length = json_object_array_length(list);
  out.resize(length);
  for (size_t i = 0; i < length; ++i)
    out[i] = float(json_object_get_double(json_object_array_get_idx(list, i)));
  return true;
}

// Indices into a vertex list of `limit` vertices; false when one lies outside.
bool ReadIndices(json_object* list, int limit, std::vector<uint16_t>& out) {
  // Leaves out untouched, so a new mesh without the key keeps an empty index list.
  if (list == nullptr) return true;
  const size_t length = json_object_array_length(list);
  out.resize(length);
  for (size_t i = 0; i < length; ++i) {
    const int value = json_object_get_int(json_object_array_get_idx(list, i));
    // The third test protects the uint16_t cast below, since limit itself may be above 65535.
    if (value < 0 || value >= limit || value > UINT16_MAX) return false;
    out[i] = uint16_t(value);
  }
  return true;
}

// Reads one skin entry in three steps: work out the type, let the loader create the object, then
// fill it from the map. The object goes into the skin only at the end, so a failure on the way
// leaves no partly read attachment there.
bool Reader::ReadAttachment(Skin& skin, int slotIndex, const char* key, json_object* map) {
  // Three names with chained defaults: name falls back to key, and path to name. An entry "head"
  // with the name "head2" and no path gets the path "head2", yet is stored under "head", which is
  // the name that skins and timelines look up.
  const std::string name = StringOr(map, "name", key);
  const std::string path = StringOr(map, "path", name);
  const std::string typeName = StringOr(map, "type", "region");
  AttachmentType type;
  if (typeName == "region")
    type = AttachmentType::Region;
  else if (typeName == "mesh")
    type = AttachmentType::Mesh;
  else if (typeName == "linkedmesh")
    type = AttachmentType::LinkedMesh;
  else if (typeName == "boundingbox")
    type = AttachmentType::BoundingBox;
  else if (typeName == "clipping")
    type = AttachmentType::Clipping;
  else if (typeName == "path" || typeName == "point")
    return true;  // nothing the runner poses or draws
  else
    return Fail("Unknown attachment type: " + typeName);

  std::string loaderError;
  std::shared_ptr<Attachment> made = loader->CreateAttachment(&skin, type, name, path, loaderError);
  // A null without an error text means that the loader declined this attachment: the entry is left
  // out and reading goes on. Only a null with a text fails the skeleton.
  if (made == nullptr) return loaderError.empty() ? true : Fail(loaderError);

  switch (type) {
    case AttachmentType::Region: {
      // This cast and those in the other cases are unchecked, so a loader must return the class
      // that belongs to the type it was asked for.
      auto& region = static_cast<RegionAttachment&>(*made);
      region.path = path;
      region.x = Float(map, "x", 0);
      region.y = Float(map, "y", 0);
      region.scaleX = Float(map, "scaleX", 1);
      region.scaleY = Float(map, "scaleY", 1);
      region.rotation = Float(map, "rotation", 0);
      region.width = Float(map, "width", 32);
      region.height = Float(map, "height", 32);
      region.color = ParseColor(String(map, "color"), Color{});
      // Comes after the fields above because the region is its only input; a change to position,
      // scale, rotation or size after this point would not reach the result.
      RegionAttachment_UpdateOffset(region);
      break;
    }
    case AttachmentType::Mesh:
    case AttachmentType::LinkedMesh: {
      auto mesh = std::static_pointer_cast<MeshAttachment>(made);
      mesh->path = path;
      mesh->color = ParseColor(String(map, "color"), Color{});
      mesh->width = Float(map, "width", 0);
      mesh->height = Float(map, "height", 0);
      if (type == AttachmentType::LinkedMesh) {
        const char* parent = String(map, "parent");
        if (parent == nullptr) return Fail("Linked mesh " + name + " names no parent");
        linkedMeshes.push_back({mesh, parent, StringOr(map, "skin", ""), slotIndex});
        // Leaves the switch but not the method: the mesh still goes into the skin below, without
        // geometry until ResolveLinkedMeshes runs.
        break;
      }
      if (!ReadFloats(Array(map, "uvs"), mesh->regionUVs) || mesh->regionUVs.size() % 2 != 0)
        return Fail("Mesh " + name + " has no texture coordinates");
      // The vertex count comes from the texture coordinates, one u, v pair per vertex, and so must
      // be known before vertices, triangles and edges can be checked against it.
      const int vertexCount = int(mesh->regionUVs.size() / 2);
      if (!ReadVertices(map, *mesh, vertexCount)) return false;
      if (!ReadIndices(Array(map, "triangles"), vertexCount, mesh->triangles) ||
          mesh->triangles.size() % 3 != 0)
        return Fail("Mesh " + name + " has bad triangles");
      // Counted in floats rather than vertices: a hull of 4 vertices is stored as 8.
      mesh->hullLength = Int(map, "hull", 0) * 2;
      // The limit is doubled because edges are checked against positions in a flat x, y list, not
      // vertex numbers. With 4 vertices, 0 to 7 pass.
      if (!ReadIndices(Array(map, "edges"), vertexCount * 2, mesh->edges))
        return Fail("Mesh " + name + " has bad edges");
      MeshAttachment_UpdateUVs(*mesh);
      break;
    }
    case AttachmentType::BoundingBox: {
      auto& box = static_cast<BoundingBoxAttachment&>(*made);
      box.color = ParseColor(String(map, "color"), Color{});
      const int count = Int(map, "vertexCount", 0);
      // The bound has to come before ReadVertices, which doubles the count and converts it to
      // size_t; a negative count would turn into a huge length there. Clipping below needs the
      // same check.
      if (count < 0 || count > 65535) return Fail("Bounding box " + name + " has a bad vertex count");
      if (!ReadVertices(map, box, count)) return false;
      break;
    }
    case AttachmentType::Clipping: {
      auto& clip = static_cast<ClippingAttachment&>(*made);
      clip.color = ParseColor(String(map, "color"), Color{});
      if (const char* end = String(map, "end"); end != nullptr) {
        // Slots are complete by now, so the end slot may stand anywhere in the slot list.
        clip.endSlot = data->FindSlot(end);
        if (clip.endSlot == nullptr) return Fail(std::string("Clipping end slot not found: ") + end);
      }
      const int count = Int(map, "vertexCount", 0);
      if (count < 0 || count > 65535) return Fail("Clipping " + name + " has a bad vertex count");
      if (!ReadVertices(map, clip, count)) return false;
      break;
    }
    default:
      break;
  }
  skin.SetAttachment(slotIndex, key, std::move(made));
  return true;
}

// Serves both skin layouts; the object layout has no bone list and passes null. The skin is built
// apart and handed to data last, so an error frees it together with its attachments.
bool Reader::ReadSkin(const char* name, json_object* skinMap, json_object* bonesList) {
  auto skin = std::make_unique<Skin>(name);
  if (bonesList != nullptr) {
    const size_t count = json_object_array_length(bonesList);
    for (size_t i = 0; i < count; ++i) {
      const char* boneName = json_object_get_string(json_object_array_get_idx(bonesList, i));
      const BoneData* bone = boneName != nullptr ? data->FindBone(boneName) : nullptr;
      if (bone == nullptr) return Fail(std::string("Skin bone not found: ") + (boneName ? boneName : ""));
      skin->bones.push_back(bone);
    }
  }
  if (skinMap != nullptr) {
    json_object_object_foreach(skinMap, slotName, slotMap) {
      const SlotData* slot = data->FindSlot(slotName);
      // The name is checked before the value, so an unknown slot is an error even when nothing
      // usable is stored under it.
      if (slot == nullptr) return Fail(std::string("Skin slot not found: ") + slotName);
      if (!json_object_is_type(slotMap, json_type_object)) continue;
      json_object_object_foreach(slotMap, attachmentName, attachmentMap) {
        if (!json_object_is_type(attachmentMap, json_type_object)) continue;
        if (!ReadAttachment(*skin, slot->index, attachmentName, attachmentMap)) return false;
      }
    }
  }
  // The raw pointer stays valid after the move below, since moving a unique_ptr does not move the
  // Skin it owns.
  if (skin->Name() == "default") data->defaultSkin = skin.get();
  data->skins.push_back(std::move(skin));
  return true;
}

// Accepts an array of skin objects, each with a "name", or an object whose keys are the skin
// names. A value of any other type is passed over and the skeleton has no skins.
bool Reader::ReadSkins(json_object* root) {
  json_object* skins = Member(root, "skins");
  if (skins == nullptr) return true;
  if (json_object_is_type(skins, json_type_array)) {
    const size_t count = json_object_array_length(skins);
    for (size_t i = 0; i < count; ++i) {
      json_object* map = json_object_array_get_idx(skins, i);
      const char* name = String(map, "name");
      if (name == nullptr) return Fail("Skin without a name");
      for (const char* kind : {"ik", "transform", "path", "physics"})
        if (Member(map, kind) != nullptr && skipped.find(kind) == std::string::npos) NoteSkipped(map, kind);
      if (!ReadSkin(name, Object(map, "attachments"), Array(map, "bones"))) return false;
    }
    return true;
  }
  // The older layout: skin name -> slots.
  if (json_object_is_type(skins, json_type_object)) {
    json_object_object_foreach(skins, name, map) {
      if (!json_object_is_type(map, json_type_object)) continue;
      if (!ReadSkin(name, map, nullptr)) return false;
    }
  }
  return true;
}

// Copies the geometry of the parent into each linked mesh; path, color, width and height stay as
// read from its own entry. It has to run after ReadSkins and before ReadAnimations, because deform
// keys are checked against the vertex count of their attachment.
bool Reader::ResolveLinkedMeshes() {
  for (LinkedMesh& linked : linkedMeshes) {
    // With no skin named, the parent is sought in the default skin. If the skeleton has none, the
    // error below shows an empty name.
    const Skin* skin = linked.skin.empty() ? data->defaultSkin : data->FindSkin(linked.skin);
    if (skin == nullptr) return Fail("Skin not found: " + linked.skin);
    const Attachment* parent = skin->GetAttachment(linked.slotIndex, linked.parent);
    // The type test is what makes the cast below valid.
    if (parent == nullptr || parent->type != AttachmentType::Mesh)
      return Fail("Parent mesh not found: " + linked.parent);
    const auto& source = static_cast<const MeshAttachment&>(*parent);
    MeshAttachment& mesh = *linked.mesh;
    mesh.bones = source.bones;
    mesh.vertices = source.vertices;
    mesh.worldVerticesLength = source.worldVerticesLength;
    mesh.regionUVs = source.regionUVs;
    mesh.triangles = source.triangles;
    mesh.hullLength = source.hullLength;
    mesh.edges = source.edges;
    // Needs the regionUVs copied just above, so it cannot be done when the linked mesh is first
    // read.
    MeshAttachment_UpdateUVs(mesh);
  }
  return true;
}

// The values read here serve as defaults for the event keys of animations, so events must be read
// before them.
bool Reader::ReadEvents(json_object* root) {
  json_object* events = Object(root, "events");
  if (events == nullptr) return true;
  json_object_object_foreach(events, name, map) {
    auto event = std::make_unique<EventData>();
    event->name = name;
    event->intValue = Int(map, "int", 0);
    event->floatValue = Float(map, "float", 0);
    event->stringValue = StringOr(map, "string", "");
    event->audioPath = StringOr(map, "audio", "");
    event->volume = Float(map, "volume", 1);
    event->balance = Float(map, "balance", 0);
    data->events.push_back(std::move(event));
  }
  return true;
}

}  // namespace

std::unique_ptr<SkeletonData> SkeletonJson::ReadSkeletonData(const char* text, size_t length) {
  m_error.clear();
  // json_tokener_parse_ex takes its length as an int, so a size above INT_MAX could not be passed
  // on intact. It is reported with the same text as an empty input.
  if (text == nullptr || length == 0 || length > size_t(INT_MAX)) {
    m_error = "Empty skeleton JSON";
    ReportSpineError(m_error.c_str());
    return nullptr;
  }
  json_tokener* tokener = json_tokener_new();
  json_object* root = json_tokener_parse_ex(tokener, text, int(length));
  // The status lives in the tokener and has to be fetched before the tokener is freed. The parsed
  // tree is a separate object and outlives it.
  const json_tokener_error status = json_tokener_get_error(tokener);
  json_tokener_free(tokener);
  // Text that stops in the middle of the object yields a null root and ends here. json_object_put
  // accepts null, so one path covers all three conditions.
  if (root == nullptr || status != json_tokener_success || !json_object_is_type(root, json_type_object)) {
    json_object_put(root);
    m_error = "Invalid skeleton JSON";
    ReportSpineError(m_error.c_str());
    return nullptr;
  }

  auto data = std::make_unique<SkeletonData>();
  Reader reader{m_loader, {}, data.get(), {}, {}};
  if (json_object* skeleton = Object(root, "skeleton"); skeleton != nullptr) {
    data->hash = StringOr(skeleton, "hash", "");
    data->version = StringOr(skeleton, "spine", "");
    data->x = Float(skeleton, "x", 0);
    data->y = Float(skeleton, "y", 0);
    data->width = Float(skeleton, "width", 0);
    data->height = Float(skeleton, "height", 0);
    data->imagesPath = StringOr(skeleton, "images", "");
    data->audioPath = StringOr(skeleton, "audio", "");
  }
  // Runs first, while skipped is still empty, so NoteSkipped cannot repeat a name here.
  for (const char* kind : {"ik", "transform", "path", "physics"}) reader.NoteSkipped(root, kind);
  // The order follows the lookups: slots name bones, skins name both, linked meshes need every
  // skin, and animations name all of these plus events. The && chain stops at the first failure,
  // so no step runs on incomplete data.
  const bool ok = reader.ReadBones(root) && reader.ReadSlots(root) && reader.ReadSkins(root) &&
                  reader.ResolveLinkedMeshes() && reader.ReadEvents(root) &&
                  ReadAnimations(root, *data, reader.error, reader.skipped);
  // Frees the tree on success and failure alike. The char pointers taken from it die here, while
  // the error and skipped texts are std::string copies and can still be used below.
  json_object_put(root);
  if (!ok) {
    m_error = reader.error.empty() ? "Invalid skeleton JSON" : reader.error;
    ReportSpineError(m_error.c_str());
    return nullptr;
  }
  if (!reader.skipped.empty())
    dbg_csol->Output("Skeleton constraints are not posed, skipped: %s\n", reader.skipped.c_str());
  return data;
}

}  // namespace skel
