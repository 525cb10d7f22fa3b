/*
 * Reads one room from a JSON object into a local RoomSpec and appends it to manifest.rooms at the
 * end. ReadRoom walks the views, layers and instances in file order and gives each element its own
 * nested reader, which Rect, ReadLayer and ReadInstance read from. Most faults are reported
 * without stopping, so a room with faults is still appended. The layer an instance names is stored
 * as text and is not matched against the room's layers here.
 */
#include "tools/gamemanifest/ReadRooms.h"

#include "tools/gamemanifest/EntryReader.h"
#include "tools/gamemanifest/ReadAssets.h"

namespace manifest {

namespace {

constexpr int64_t kMaxRoomSide = 1000000;
const char* const kLayerKinds[] = {"instances", "assets", "background", "effect"};

// Reads four numbers into out, which is left unchanged if the key is absent or the list has
// another length. An absent rectangle counts as success, so false means that a fault was reported.
bool Rect(EntryReader& reader, const char* key, int (&out)[4]) {
  if (!reader.Has(key)) {
    reader.Member(key);
    return true;
  }
  const std::vector<int64_t> values = reader.Ints(key, -kMaxRoomSide, kMaxRoomSide);
  if (values.size() != 4) {
    reader.Fail(std::string("\"") + key + "\" must be [x, y, width, height]");
    return false;
  }
  for (int i = 0; i < 4; ++i) out[i] = int(values[size_t(i)]);
  return true;
}

// Leaves the call to Finish to ReadRoom, as ReadInstance does, so a key added here must be read
// before returning.
void ReadLayer(EntryReader& layerReader, LayerSpec& layer) {
  layer.name = layerReader.RequiredString("name");
  // Adds the name to the label so that later faults show it beside the position. An empty name
  // would add only a pair of quotes.
  if (!layer.name.empty()) layerReader.SetEntry(layerReader.Entry() + " \"" + layer.name + "\"");
  layer.depth = int(layerReader.Int("depth", 0, -1000000, 1000000));
  layer.kind = layerReader.String("kind", "instances");
  bool known = false;
  for (const char* k : kLayerKinds) known = known || layer.kind == k;
  // An unknown kind is reported but stays in the layer, and the remaining keys are still read.
  if (!known)
    layerReader.Fail("\"kind\" must be instances, assets, background or effect, found \"" + layer.kind +
                     "\"");
  layer.colour = layerReader.Colour("colour", 0);
  layer.background = layerReader.String("background");
  if (const JsonValue* fx = layerReader.Object("fx")) {
    // The whole object is copied, settings included, and only its kind is checked here: it must be
    // a string that is not empty.
    layer.fx = *fx;
    const JsonValue* kind = fx->Find("kind");
    if (kind == nullptr || kind->kind != JsonValue::Kind::String || kind->text.empty()) {
      layerReader.Fail("\"fx\" must name its filter in \"kind\"");
    }
  }
  if (const JsonValue* sprites = layerReader.Array("sprites")) {
    for (size_t i = 0; i < sprites->items.size(); ++i) {
      EntryReader element = layerReader.Nested(sprites->items[i], "sprites[" + std::to_string(i) + "]");
      if (!element.IsObject()) continue;
      SpriteElementSpec spec;
      spec.sprite = element.RequiredString("sprite");
      const std::vector<int64_t> at = element.Ints("at", -kMaxRoomSide, kMaxRoomSide);
      if (at.size() == 2) {
        spec.x = int(at[0]);
        spec.y = int(at[1]);
      } else {
        // A missing position is a fault too, but the element is still added with its initial
        // coordinates.
        element.Fail("\"at\" must be [x, y]");
      }
      element.SkipNote();
      element.Finish();
      layer.sprites.push_back(spec);
    }
  }
  layerReader.SkipNote();
}

void ReadInstance(EntryReader& reader, InstanceSpec& instance) {
  instance.object = reader.RequiredString("object");
  instance.layer = reader.RequiredString("layer");
  const std::vector<int64_t> at = reader.Ints("at", -kMaxRoomSide, kMaxRoomSide);
  if (at.size() == 2) {
    instance.x = int(at[0]);
    instance.y = int(at[1]);
  } else {
    reader.Fail("\"at\" must be [x, y]");
  }
  instance.precreate = reader.String("precreate");
  reader.SkipNote();
}

}  // namespace

void ReadRoom(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  EntryReader room(top, file, "", problems);
  // The only early exit: a top value that is not an object adds no room.
  if (!room.IsObject()) return;
  RoomSpec spec;
  spec.file = file;
  spec.name = room.RequiredString("name");
  // From here on faults are labelled with the room's name, so the name has to be read first.
  room.SetEntry(spec.name);
  // The fallback -1 lies outside the accepted range and marks a room without a pinned index.
  spec.index = room.Int("index", -1, 0, kMaxAssetIndex);
  const std::vector<int64_t> size = room.Ints("size", 1, kMaxRoomSide);
  if (size.size() == 2) {
    spec.width = int(size[0]);
    spec.height = int(size[1]);
  } else {
    room.Fail("\"size\" must be [width, height]");
  }
  spec.persistent = room.Bool("persistent", false);
  spec.colour = room.Colour("colour", 0);
  if (const JsonValue* views = room.Array("views")) {
    for (size_t i = 0; i < views->items.size(); ++i) {
      EntryReader view = room.Nested(views->items[i], "views[" + std::to_string(i) + "]");
      if (!view.IsObject()) continue;
      ViewSpec v;
      v.enabled = view.Bool("enabled", true);
      Rect(view, "view", v.view);
      Rect(view, "port", v.port);
      view.SkipNote();
      view.Finish();
      spec.views.push_back(v);
    }
  }
  if (const JsonValue* layers = room.Array("layers")) {
    for (size_t i = 0; i < layers->items.size(); ++i) {
      EntryReader layer = room.Nested(layers->items[i], "layers[" + std::to_string(i) + "]");
      if (!layer.IsObject()) continue;
      LayerSpec l;
      ReadLayer(layer, l);
      layer.Finish();
      spec.layers.push_back(std::move(l));
    }
  }
  if (const JsonValue* instances = room.Array("instances")) {
    for (size_t i = 0; i < instances->items.size(); ++i) {
      EntryReader instance = room.Nested(instances->items[i], "instances[" + std::to_string(i) + "]");
      if (!instance.IsObject()) continue;
      InstanceSpec in;
      ReadInstance(instance, in);
      instance.Finish();
      // Appending in file order keeps the creation order of the instances.
      spec.instances.push_back(in);
    }
  }
  room.SkipNote();
  room.Finish();
  manifest.rooms.push_back(std::move(spec));
}

}  // namespace manifest
