/*
 * Builds the data of a skeleton sprite in two steps that meet only through strings.
 * SkeletonJsonText and SkeletonAtlasText turn a SkeletonFileSpec into text, and SkeletonPayload
 * packs such texts, scrambled unless told otherwise, behind a header of little-endian words.
 * OneRegionSkeleton supplies a small spec that can be passed to both text builders. Bones, slots,
 * attachments and atlas regions refer to each other by name, and nothing here checks that a name
 * exists.
 */
#include "tools/gamedata/SkeletonWriter.h"

#include <cstdio>

#include "Files/Animation/SkelScramble.h"

namespace gamedata {
namespace {

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void U32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Scrambles a copy, so the spec keeps its readable text. The byte count stays that of the text,
// which is why the length words can be taken from the unscrambled strings.
void Text(std::vector<uint8_t>& out, const std::string& text, bool scramble) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (scramble) skel::SkelText_Scramble(bytes.data(), bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Six significant digits without trailing zeros: 1.0f gives "1" and 0.1f gives "0.1". Values must
// be finite, since JSON has no form for infinity or NaN.
std::string Number(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", double(value));
  return buffer;
}

// Adds the quotes but escapes nothing, so names must hold no quotes, backslashes or control
// characters.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Puts the separator before every item but the first, so an empty list gives an empty string and
// the brackets around it still make valid JSON. The callback must return a std::string.
template <typename T, typename F>
std::string List(const std::vector<T>& items, F each) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + each(items[i]);
  return out;
}

}  // namespace

std::vector<uint8_t> SkeletonPayload(const SkeletonPayloadSpec& spec) {
  std::vector<uint8_t> out;
  U32(out, spec.format);
  U32(out, 0);
  // A claimed length changes only this word; the whole text is still appended below, so a reader
  // that goes by the word looks for what follows in the wrong place.
  U32(out, spec.claimedJsonLength != 0 ? spec.claimedJsonLength : uint32_t(spec.json.size()));
  U32(out, spec.claimedAtlasLength != 0 ? spec.claimedAtlasLength : uint32_t(spec.atlas.size()));
  // From format 4 on the payload is just these four words, 16 bytes, even if texts are given.
  if (spec.format >= 4) return out;
  // The image's size, width and height come before the texts, but its bytes come last and are
  // never scrambled.
  if (spec.format < 2) {
    U32(out, uint32_t(spec.image.size()));
    U32(out, spec.imageWidth);
    U32(out, spec.imageHeight);
    Text(out, spec.json, spec.scramble);
    Text(out, spec.atlas, spec.scramble);
    out.insert(out.end(), spec.image.begin(), spec.image.end());
    return out;
  }
  // The page count stands before the texts and the page words after them. No padding is added, so
  // those words can start at an unaligned position.
  U32(out, uint32_t(spec.pages.size()));
  Text(out, spec.json, spec.scramble);
  Text(out, spec.atlas, spec.scramble);
  for (const auto& page : spec.pages)
    for (uint32_t word : page) U32(out, word);
  return out;
}

std::string SkeletonJsonText(const SkeletonFileSpec& spec) {
  std::string json = "{\n  \"skeleton\": {\"spine\": \"4.0\"},\n  \"bones\": [";
  json += List(spec.bones, [](const SkeletonBoneSpec& b) {
    std::string bone = "{\"name\": " + Quoted(b.name);
    if (!b.parent.empty()) bone += ", \"parent\": " + Quoted(b.parent);
    bone += ", \"x\": " + Number(b.x) + ", \"y\": " + Number(b.y) + ", \"rotation\": " + Number(b.rotation);
    bone += ", \"scaleX\": " + Number(b.scaleX) + ", \"scaleY\": " + Number(b.scaleY);
    return bone + ", \"length\": " + Number(b.length) + "}";
  });
  json += "],\n  \"slots\": [";
  json += List(spec.slots, [](const SkeletonSlotSpec& s) {
    std::string slot = "{\"name\": " + Quoted(s.name) + ", \"bone\": " + Quoted(s.bone);
    if (!s.attachment.empty()) slot += ", \"attachment\": " + Quoted(s.attachment);
    if (!s.color.empty()) slot += ", \"color\": " + Quoted(s.color);
    return slot + "}";
  });
  json += "],\n  \"skins\": [";
  json += List(spec.skins, [&](const SkeletonSkinSpec& skin) {
    // Attachments grouped by slot, in slot order.
    std::string slots;
    // Going through the slots on the outside gives each slot one JSON key holding all its
    // attachments. An attachment whose slot is not in the spec is left out.
    for (const SkeletonSlotSpec& slot : spec.slots) {
      std::string entries;
      for (const SkeletonRegionSpec& r : skin.regions) {
        if (r.slot != slot.name) continue;
        entries += (entries.empty() ? "" : ", ") + Quoted(r.name) + ": {";
        if (!r.path.empty()) entries += "\"path\": " + Quoted(r.path) + ", ";
        entries += "\"x\": " + Number(r.x) + ", \"y\": " + Number(r.y) +
                   ", \"rotation\": " + Number(r.rotation) + ", \"width\": " + Number(r.width) +
                   ", \"height\": " + Number(r.height) + "}";
      }
      for (const SkeletonMeshSpec& m : skin.meshes) {
        if (m.slot != slot.name) continue;
        // Regions and meshes share one object, so the comma depends on whether anything was added
        // before, not on the mesh's own position.
        entries += (entries.empty() ? "" : ", ") + Quoted(m.name) + ": {\"type\": \"mesh\"";
        if (!m.path.empty()) entries += ", \"path\": " + Quoted(m.path);
        entries += ", \"uvs\": [" + List(m.uvs, [](float v) { return Number(v); }) + "], \"vertices\": [" +
                   List(m.vertices, [](float v) { return Number(v); }) + "], \"triangles\": [" +
                   List(m.triangles, [](int i) { return std::to_string(i); }) + "]}";
      }
      // A slot for which this skin has no attachment gets no key.
      if (!entries.empty()) slots += (slots.empty() ? "" : ", ") + Quoted(slot.name) + ": {" + entries + "}";
    }
    return "\n    {\"name\": " + Quoted(skin.name) + ", \"attachments\": {" + slots + "}}";
  });
  json += "],\n  \"animations\": {";
  json += List(spec.animations, [](const SkeletonAnimationSpec& a) {
    std::string body = Quoted(a.name) + ": {";
    // Without a bone the animation is written as an empty object. The first key has no time, which
    // Spine reads as 0.
    if (!a.bone.empty())
      body += "\"bones\": {" + Quoted(a.bone) +
              ": {\"rotate\": [{\"value\": 0}, {\"time\": " + Number(a.duration) + ", \"value\": 90}]}}";
    return body + "}";
  });
  return json + "}\n}\n";
}

std::string SkeletonAtlasText(const SkeletonFileSpec& spec) {
  std::string atlas;
  for (const SkeletonAtlasPageSpec& page : spec.pages) {
    // The blank line ends the page before; without it the page name would be read as one more
    // region.
    atlas += "\n" + page.name + "\nsize: " + std::to_string(page.width) + "," + std::to_string(page.height) +
             "\nfilter: Linear,Linear\n";
    for (const SkeletonAtlasRegionSpec& r : page.regions)
      atlas += r.name + "\n  bounds: " + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
               std::to_string(r.width) + "," + std::to_string(r.height) + "\n";
  }
  return atlas;
}

SkeletonFileSpec OneRegionSkeleton(const std::string& name, int width, int height) {
  SkeletonFileSpec spec;
  SkeletonBoneSpec root;
  root.name = "root";
  spec.bones = {root};
  // The values are name, bone, attachment and colour. The bone must match the root above and the
  // attachment the region below; the empty colour keeps that key out of the JSON.
  spec.slots = {{"body", "root", "body", ""}};
  SkeletonRegionSpec body;
  body.slot = "body", body.name = "body", body.width = float(width), body.height = float(height);
  spec.skins = {{"default", {body}, {}}};
  spec.animations = {{"idle", "root", 1}};
  // The atlas region is named like the attachment, which has no path and so is looked up by its
  // own name.
  spec.pages = {{name + ".png", width, height, {{"body", 0, 0, width, height}}}};
  return spec;
}

}  // namespace gamedata
