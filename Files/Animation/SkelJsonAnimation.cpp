/*
 * Turns the "animations" object of a parsed skeleton into Animation objects, each a list of
 * timelines made of timed keys. ReadAnimations goes through the animations by name and points a
 * single AnimationReader at the current one; a method per group of timelines then builds its keys
 * and hands each finished timeline to Finish. Names in the JSON are resolved against SkeletonData,
 * so bones, slots, skins, linked meshes and events must be complete beforehand. An unresolved name
 * ends the whole read with an error, while constraints and sequences are only noted as skipped.
 */
#include "Files/Animation/SkelJsonAnimation.h"

#include <algorithm>
#include <cstring>

#include "Files/Animation/SkelJsonValues.h"

namespace skel {
namespace {

using namespace skel::json;

// Holds references to the caller's data, error and skipped text, so messages land directly in the
// strings that ReadSkeletonData reports.
struct AnimationReader {
  SkeletonData& data;
  std::string& error;
  std::string& skipped;
  // Set by ReadAnimations before any Read method is called; Finish writes through it unchecked.
  Animation* animation = nullptr;

  bool Fail(std::string text) {
    if (error.empty()) error = std::move(text);
    return false;
  }

  // Adds a kind once per skeleton, however many animations use it. The text already holds what the
  // main reader noted, so a kind found there is not repeated either. The substring search works
  // because no kind passed in is part of another.
  void Skip(const char* kind) {
    if (skipped.find(kind) != std::string::npos) return;
    if (!skipped.empty()) skipped += ", ";
    skipped += kind;
  }

  // Every timeline goes through here so that the duration covers its latest key. It takes the
  // maximum over all keys, not the last one: with a duration of 1.2, a timeline ending at 0.8
  // changes nothing. A timeline without keys is stored too and leaves the duration alone.
  void Finish(Timeline&& timeline) {
    for (const TimelineKey& key : timeline.keys)
      animation->duration = std::max(animation->duration, key.time);
    animation->timelines.push_back(std::move(timeline));
  }

  bool ReadBoneTimelines(json_object* bones);
  bool ReadSlotTimelines(json_object* slots);
  bool ReadDeform(json_object* deform, bool nested);
  bool ReadDrawOrder(json_object* keys);
  bool ReadEvents(json_object* keys);
};

// "stepped" gives a stepped curve and an array gives a Bezier with its numbers in file order. A
// missing member, another string or another type leaves the curve as constructed.
Curve ReadCurve(json_object* key) {
  Curve curve;
  json_object* value = Member(key, "curve");
  if (value == nullptr) return curve;
  if (json_object_is_type(value, json_type_string)) {
    if (std::strcmp(json_object_get_string(value), "stepped") == 0) curve.kind = Curve::Stepped;
    return curve;
  }
  if (json_object_is_type(value, json_type_array)) {
    const size_t length = json_object_array_length(value);
    curve.kind = Curve::Bezier;
    curve.bezier.resize(length);
    for (size_t i = 0; i < length; ++i)
      curve.bezier[i] = float(json_object_get_double(json_object_array_get_idx(value, i)));
  }
  return curve;
}

// Bone timelines: name -> (channels, default value).
struct BoneKind {
  // Compared with strcmp, so the spelling and the lower case must match exactly.
  const char* key;
  TimelineType type;
  int channels;  // 1: "value"; 2: "x", "y"
  // Stands in for each channel a key leaves out. It is 1 for the scale kinds and 0 for the others,
  // so a "scale" key with only x = 2 gives 2, 1.
  float fallback;
};
// To support another bone timeline with one or two channels, a row here is enough;
// ReadBoneTimelines takes type, channel count and default from it.
constexpr BoneKind kBoneKinds[] = {
    {"rotate", TimelineType::Rotate, 1, 0},         {"translate", TimelineType::Translate, 2, 0},
    {"translatex", TimelineType::TranslateX, 1, 0}, {"translatey", TimelineType::TranslateY, 1, 0},
    {"scale", TimelineType::Scale, 2, 1},           {"scalex", TimelineType::ScaleX, 1, 1},
    {"scaley", TimelineType::ScaleY, 1, 1},         {"shear", TimelineType::Shear, 2, 0},
    {"shearx", TimelineType::ShearX, 1, 0},         {"sheary", TimelineType::ShearY, 1, 0},
};

// Expects bone name -> timeline kind -> array of keys. Unknown bones and kinds are errors, whereas
// a known name with a value of the wrong type is passed over.
bool AnimationReader::ReadBoneTimelines(json_object* bones) {
  json_object_object_foreach(bones, boneName, timelines) {
    const BoneData* bone = data.FindBone(boneName);
    if (bone == nullptr) return Fail(std::string("Bone not found: ") + boneName);
    if (!json_object_is_type(timelines, json_type_object)) continue;
    json_object_object_foreach(timelines, kindName, keys) {
      const BoneKind* kind = nullptr;
      for (const BoneKind& candidate : kBoneKinds)
        if (std::strcmp(candidate.key, kindName) == 0) kind = &candidate;
      if (kind == nullptr) return Fail(std::string("Unknown bone timeline: ") + kindName);
      if (!json_object_is_type(keys, json_type_array)) continue;
      // The first number is the index of the target, here the bone; the second is a skin index,
      // which only deform timelines have, hence -1.
      Timeline timeline{kind->type, bone->index, -1, {}, {}};
      const size_t count = json_object_array_length(keys);
      for (size_t i = 0; i < count; ++i) {
        json_object* map = json_object_array_get_idx(keys, i);
        TimelineKey key;
        key.time = Float(map, "time", 0);
        if (kind->channels == 1)
          key.values = {Float(map, "value", kind->fallback)};
        else
          key.values = {Float(map, "x", kind->fallback), Float(map, "y", kind->fallback)};
        key.curve = ReadCurve(map);
        timeline.keys.push_back(std::move(key));
      }
      Finish(std::move(timeline));
    }
  }
  return true;
}

// Appends r, g, b and, if asked, a. Appending rather than assigning lets two-color keys put light
// and dark into one list.
void PushColor(std::vector<float>& values, const Color& c, bool alpha) {
  values.insert(values.end(), {c.r, c.g, c.b});
  if (alpha) values.push_back(c.a);
}

// The number of values per key follows from the type: Rgba 4, Rgb 3, Alpha 1, Rgba2 7, Rgb2 6, and
// none for Attachment, which uses the key's name instead. "color" and "twoColor" are accepted as
// other spellings of "rgba" and "rgba2".
bool AnimationReader::ReadSlotTimelines(json_object* slots) {
  json_object_object_foreach(slots, slotName, timelines) {
    const SlotData* slot = data.FindSlot(slotName);
    if (slot == nullptr) return Fail(std::string("Slot not found: ") + slotName);
    if (!json_object_is_type(timelines, json_type_object)) continue;
    json_object_object_foreach(timelines, kindName, keys) {
      TimelineType type;
      const std::string kind = kindName;
      if (kind == "attachment")
        type = TimelineType::Attachment;
      else if (kind == "rgba" || kind == "color")
        type = TimelineType::Rgba;
      else if (kind == "rgb")
        type = TimelineType::Rgb;
      else if (kind == "alpha")
        type = TimelineType::Alpha;
      else if (kind == "rgba2" || kind == "twoColor")
        type = TimelineType::Rgba2;
      else if (kind == "rgb2")
        type = TimelineType::Rgb2;
      else
        return Fail("Unknown slot timeline: " + kind);
      if (!json_object_is_type(keys, json_type_array)) continue;
      Timeline timeline{type, slot->index, -1, {}, {}};
      const size_t count = json_object_array_length(keys);
      for (size_t i = 0; i < count; ++i) {
        json_object* map = json_object_array_get_idx(keys, i);
        TimelineKey key;
        key.time = Float(map, "time", 0);
        key.curve = ReadCurve(map);
        switch (type) {
          case TimelineType::Attachment:
            // A key without a name is kept, with an empty string, and not treated as an error.
            key.name = StringOr(map, "name", "");
            break;
          case TimelineType::Rgba:
            PushColor(key.values, ParseColor(String(map, "color"), Color{}), true);
            break;
          case TimelineType::Rgb:
            PushColor(key.values, ParseColor(String(map, "color"), Color{}), false);
            break;
          case TimelineType::Alpha:
            key.values = {Float(map, "value", 1)};
            break;
          case TimelineType::Rgba2:
          case TimelineType::Rgb2:
            // Light comes first, with alpha only for Rgba2, then dark without alpha: 4 + 3 = 7
            // values or 3 + 3 = 6. A missing or malformed dark color counts as black.
            PushColor(key.values, ParseColor(String(map, "light"), Color{}), type == TimelineType::Rgba2);
            PushColor(key.values, ParseColor(String(map, "dark"), Color{0, 0, 0, 1}), false);
            break;
          default:
            break;
        }
        timeline.keys.push_back(std::move(key));
      }
      Finish(std::move(timeline));
    }
  }
  return true;
}

// Deform keys: skin -> slot -> attachment -> keys (nested: the keys sit under
// the attachment's "deform" member).
bool AnimationReader::ReadDeform(json_object* deform, bool nested) {
  json_object_object_foreach(deform, skinName, slots) {
    const Skin* skin = data.FindSkin(skinName);
    if (skin == nullptr) return Fail(std::string("Skin not found: ") + skinName);
    // The timeline stores the skin's position, but FindSkin gives a pointer, so the position is
    // searched for. The loop has no other end than a match and relies on the pointer being one
    // from data.skins.
    int skinIndex = 0;
    while (data.skins[size_t(skinIndex)].get() != skin) ++skinIndex;
    if (!json_object_is_type(slots, json_type_object)) continue;
    json_object_object_foreach(slots, slotName, attachments) {
      const SlotData* slot = data.FindSlot(slotName);
      if (slot == nullptr) return Fail(std::string("Slot not found: ") + slotName);
      if (!json_object_is_type(attachments, json_type_object)) continue;
      json_object_object_foreach(attachments, attachmentName, value) {
        // The only difference between the two layouts: nested keys sit one level deeper, under
        // "deform". An attachment without that member gives null and is passed over below.
        json_object* keys = nested ? Array(value, "deform") : value;
        if (nested) {
          for (const char* other : {"sequence"})
            if (Member(value, other) != nullptr) Skip(other);
        }
        if (keys == nullptr || !json_object_is_type(keys, json_type_array)) continue;
        const Attachment* attachment = skin->GetAttachment(slot->index, attachmentName);
        if (attachment == nullptr ||
            (attachment->type != AttachmentType::Mesh && attachment->type != AttachmentType::BoundingBox &&
             attachment->type != AttachmentType::Clipping))
          return Fail(std::string("Deform attachment not found: ") + attachmentName);
        // Valid because of the type test above: the three types let through all carry a vertex
        // list.
        const auto& vertexAttachment = static_cast<const VertexAttachment&>(*attachment);
        // Number of floats a deform may cover. Plain vertices are x, y pairs and count in full.
        // Weighted ones are stored as x, y, weight per bone entry, and only x and y can be
        // deformed: 6 stored floats, which is two entries, give 6 / 3 * 2 = 4.
        const size_t limit = vertexAttachment.bones.empty() ? vertexAttachment.vertices.size()
                                                            : vertexAttachment.vertices.size() / 3 * 2;
        Timeline timeline{TimelineType::Deform, slot->index, skinIndex, attachmentName, {}};
        const size_t count = json_object_array_length(keys);
        for (size_t i = 0; i < count; ++i) {
          json_object* map = json_object_array_get_idx(keys, i);
          TimelineKey key;
          key.time = Float(map, "time", 0);
          key.curve = ReadCurve(map);
          // Position of the first listed float, not of a vertex: an offset of 6 starts at the x of
          // the fourth plain vertex.
          key.offset = Int(map, "offset", 0);
          std::vector<float> vertices;
          if (json_object* list = Array(map, "vertices"); list != nullptr) {
            const size_t n = json_object_array_length(list);
            for (size_t k = 0; k < n; ++k)
              vertices.push_back(float(json_object_get_double(json_object_array_get_idx(list, k))));
          }
          // The sign is tested first, since a negative offset would wrap to a huge size_t. With a
          // limit of 8, offset 6 and 2 values just fit, while 3 values fail.
          if (key.offset < 0 || size_t(key.offset) + vertices.size() > limit)
            return Fail(std::string("Deform of ") + attachmentName +
                        " has more vertices than its attachment");
          // Only the listed run is stored; together with key.offset it tells which floats are
          // affected. A key without "vertices" keeps an empty list.
          key.values = std::move(vertices);
          timeline.keys.push_back(std::move(key));
        }
        Finish(std::move(timeline));
      }
    }
  }
  return true;
}

// Turns the sparse offsets of each key into a full list in which order[position] is a slot index.
// With four slots and slot 0 moved by +2, order[2] becomes 0 and slots 1, 2 and 3 fill the gaps in
// their old order, giving 1, 2, 0, 3.
bool AnimationReader::ReadDrawOrder(json_object* keys) {
  const int slotCount = int(data.slots.size());
  Timeline timeline{TimelineType::DrawOrder, -1, -1, {}, {}};
  const size_t count = json_object_array_length(keys);
  for (size_t i = 0; i < count; ++i) {
    json_object* map = json_object_array_get_idx(keys, i);
    TimelineKey key;
    key.time = Float(map, "time", 0);
    json_object* offsets = Array(map, "offsets");
    // A key without offsets is kept with an empty drawOrder, not with a written-out list 0, 1, 2
    // and so on.
    if (offsets != nullptr) {
      std::vector<int> order(size_t(slotCount), -1);
      std::vector<int> unchanged;
      // Next slot not yet dealt with. It only moves forward: every slot it passes is either placed
      // at its target or put into unchanged.
      int original = 0;
      const size_t n = json_object_array_length(offsets);
      for (size_t k = 0; k < n; ++k) {
        json_object* entry = json_object_array_get_idx(offsets, k);
        const char* slotName = String(entry, "slot");
        const SlotData* slot = slotName != nullptr ? data.FindSlot(slotName) : nullptr;
        if (slot == nullptr)
          return Fail(std::string("Draw order slot not found: ") + (slotName ? slotName : ""));
        // Entries must come in rising slot order, because the single pass cannot go back. A slot
        // listed twice fails here as well, since original has already moved past it.
        if (slot->index < original) return Fail("Draw order offsets are out of slot order");
        while (original != slot->index) unchanged.push_back(original++);
        // original equals slot->index at this point, so the target is the slot's own position plus
        // its offset. Besides the range, the test below refuses a position that an earlier entry
        // has taken.
        const int target = original + Int(entry, "offset", 0);
        if (target < 0 || target >= slotCount || order[size_t(target)] != -1)
          return Fail("Draw order offset of " + slot->name + " is out of range");
        // Stores the index of the moved slot, then steps past it so that it does not end up in
        // unchanged as well.
        order[size_t(target)] = original++;
      }
      while (original < slotCount) unchanged.push_back(original++);
      // Fills the free positions from the back, taking from the end of unchanged, which keeps the
      // unmoved slots in their relative order. Targets are distinct, so there are as many gaps as
      // slots left over.
      for (int k = slotCount - 1; k >= 0; --k) {
        if (order[size_t(k)] != -1) continue;
        if (unchanged.empty()) return Fail("Draw order offsets overlap");
        order[size_t(k)] = unchanged.back();
        unchanged.pop_back();
      }
      key.drawOrder = std::move(order);
    }
    timeline.keys.push_back(std::move(key));
  }
  Finish(std::move(timeline));
  return true;
}

// A key has to name an event defined in the skeleton. Values it leaves out are taken from that
// definition, so each stored key is complete apart from its string.
bool AnimationReader::ReadEvents(json_object* keys) {
  Timeline timeline{TimelineType::Event, -1, -1, {}, {}};
  const size_t count = json_object_array_length(keys);
  for (size_t i = 0; i < count; ++i) {
    json_object* map = json_object_array_get_idx(keys, i);
    const char* name = String(map, "name");
    const EventData* event = name != nullptr ? data.FindEvent(name) : nullptr;
    if (event == nullptr) return Fail(std::string("Event not found: ") + (name ? name : ""));
    TimelineKey key;
    key.time = Float(map, "time", 0);
    // Keys hold the event's position instead of a pointer. It is found by comparing addresses,
    // which depends on FindEvent returning an element of data.events.
    key.eventIndex = int(std::find_if(data.events.begin(), data.events.end(),
                                      [&](const auto& e) { return e.get() == event; }) -
                         data.events.begin());
    key.intValue = Int(map, "int", event->intValue);
    key.floatValue = Float(map, "float", event->floatValue);
    // hasString separates a key that sets an empty string from one that sets none; in the second
    // case the event's own string is not copied here.
    if (const char* s = String(map, "string"); s != nullptr) {
      key.stringValue = s;
      key.hasString = true;
    }
    key.volume = Float(map, "volume", event->volume);
    key.balance = Float(map, "balance", event->balance);
    timeline.keys.push_back(std::move(key));
  }
  Finish(std::move(timeline));
  return true;
}

}  // namespace

// A skeleton without animations is valid. On failure, animations read earlier remain in data and
// the one in progress is dropped; ReadSkeletonData then discards data as a whole.
bool ReadAnimations(json_object* root, SkeletonData& data, std::string& error, std::string& skipped) {
  json_object* animations = Object(root, "animations");
  if (animations == nullptr) return true;
  AnimationReader reader{data, error, skipped};
  json_object_object_foreach(animations, name, map) {
    auto animation = std::make_unique<Animation>();
    animation->name = name;
    // The reader is shared by all animations, so this must be set anew before the first timeline
    // of each one.
    reader.animation = animation.get();
    if (json_object* bones = Object(map, "bones"); bones != nullptr && !reader.ReadBoneTimelines(bones))
      return false;
    // The groups are read in a fixed order, whatever their order in the JSON: bones, slots, both
    // deform layouts, draw order, events. Timelines are therefore appended to the animation in
    // that order too.
    if (json_object* slots = Object(map, "slots"); slots != nullptr && !reader.ReadSlotTimelines(slots))
      return false;
    if (json_object* deform = Object(map, "deform"); deform != nullptr && !reader.ReadDeform(deform, false))
      return false;
    if (json_object* nested = Object(map, "attachments");
        nested != nullptr && !reader.ReadDeform(nested, true))
      return false;
    json_object* drawOrder = Array(map, "drawOrder");
    // The lower-case spelling is used only if "drawOrder" is absent or not an array; the two are
    // never merged.
    if (drawOrder == nullptr) drawOrder = Array(map, "draworder");
    if (drawOrder != nullptr && !reader.ReadDrawOrder(drawOrder)) return false;
    if (json_object* events = Array(map, "events"); events != nullptr && !reader.ReadEvents(events))
      return false;
    // Presence alone counts here, so an empty member is noted too, unlike in the main reader's
    // NoteSkipped.
    for (const char* kind : {"ik", "transform", "path", "physics"})
      if (Member(map, kind) != nullptr) reader.Skip(kind);
    // Reached only when every group was read, so data.animations never holds a partly read
    // animation.
    data.animations.push_back(std::move(animation));
  }
  return true;
}

}  // namespace skel
