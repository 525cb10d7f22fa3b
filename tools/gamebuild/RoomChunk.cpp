/*
 * Turns the manifest's rooms into the data file's room list, one entry for each assigned slot. Two
 * counters run on from room to room, so instance and layer ids do not repeat between rooms. Inside
 * a room the instances are made before the layers, because instance layers list ids gathered by
 * layer name. LastPlacedInstanceId works out the last id by counting alone and has to agree with
 * the ids handed out here.
 */
#include "tools/gamebuild/RoomChunk.h"

#include <cstdio>
#include <map>
#include <string>

#include "tools/gamebuild/EffectChunk.h"
#include "tools/gamedata/RoomWriter.h"

namespace gamebuild {

namespace {

constexpr uint32_t kViewsEnabled = 1;

// Manifest colours are 0xRRGGBB; the file holds opaque 0xAABBGGRR.
uint32_t FileColour(uint32_t rgb) {
  // Swaps the red and blue bytes and sets full alpha: 0x112233 becomes 0xFF332211.
  return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The filter and its parameters: one float triple per value, as many values
// as the filter's definition gives the parameter (a manifest array longer
// than that is cut, a shorter one padded with zeros).
void SetEffect(gamedata::LayerSpec& layer, const manifest::JsonValue& fx) {
  const manifest::JsonValue* kind = fx.Find("kind");
  // Without a text "kind" the layer keeps its default effect fields and gets no parameters.
  if (kind == nullptr || kind->kind != manifest::JsonValue::Kind::String) return;
  layer.effectOn = true;
  layer.effectType = kind->text;
  for (const auto& [name, value] : fx.members) {
    if (name == "kind") continue;
    std::vector<double> numbers;
    // A plain number counts as a list of one; entries of an array that are not numbers are
    // dropped.
    if (value.IsNumber()) numbers.push_back(value.AsDouble());
    for (const manifest::JsonValue& item : value.items)
      if (item.IsNumber()) numbers.push_back(item.AsDouble());
    const int32_t elements = FilterParameterElements(kind->text, name);
    // For "g_LinearBlurVector", which takes two, [3] becomes 3, 0 and [3, 4, 5] becomes 3, 4. A
    // parameter the definitions do not know (-1) keeps the manifest's own count.
    if (elements >= 0) numbers.resize(size_t(elements), 0.0);
    // The values of a vector become separate entries under the same name, so their order carries
    // the element index.
    for (double number : numbers) layer.params.push_back({0, name, NumberText(number), true});
  }
}

int32_t SpriteIndex(const manifest::AssignedManifest& assigned, const std::string& name) {
  // -1 stands for no sprite.
  return name.empty() ? -1 : int32_t(assigned.spriteTable.Find(name));
}

gamedata::RoomSpec Room(const manifest::RoomSpec& r, const manifest::AssignedManifest& assigned,
                        const CodePlan& code, int32_t& nextId, int32_t& nextLayerId) {
  gamedata::RoomSpec room;
  room.name = r.name;
  room.width = r.width;
  room.height = r.height;
  room.persistent = r.persistent;
  for (const manifest::ViewSpec& v : r.views) {
    gamedata::RoomViewSpec view;
    view.visible = v.enabled;
    view.xview = v.view[0];
    view.yview = v.view[1];
    view.wview = v.view[2];
    view.hview = v.view[3];
    view.xport = v.port[0];
    view.yport = v.port[1];
    view.wport = v.port[2];
    view.hport = v.port[3];
    room.views.push_back(view);
  }
  // Depends on the room having views at all, not on one of them being enabled.
  if (!room.views.empty()) room.flags |= kViewsEnabled;

  // Filled by the instance loop and read by the layer loop, so the two cannot change places. Ids
  // stay in list order within a layer.
  std::map<std::string, std::vector<int32_t>> idsOnLayer;
  for (const manifest::InstanceSpec& i : r.instances) {
    gamedata::RoomInstanceSpec instance;
    instance.x = i.x;
    instance.y = i.y;
    instance.objectIndex = int32_t(assigned.objects.Find(i.object));
    // The counter belongs to the caller and is not reset for a room.
    instance.id = nextId++;
    const auto pre = code.precreate.find(i.precreate);
    // A name the plan does not have leaves the field at its default.
    if (pre != code.precreate.end()) instance.preCreationCode = pre->second;
    room.instances.push_back(instance);
    room.creationOrder.push_back(instance.id);
    idsOnLayer[i.layer].push_back(instance.id);
  }

  for (const manifest::LayerSpec& l : r.layers) {
    gamedata::LayerSpec layer;
    layer.name = l.name;
    layer.id = nextLayerId++;
    layer.depth = l.depth;
    if (l.kind == "instances") {
      layer.kind = gamedata::kInstanceLayer;
      // A layer without instances gets an empty list, which operator[] creates on the spot.
      layer.instanceIds = idsOnLayer[l.name];
    } else if (l.kind == "assets") {
      layer.kind = gamedata::kAssetLayer;
      for (const manifest::SpriteElementSpec& s : l.sprites) {
        gamedata::LayerSpriteSpec element;
        element.name = s.sprite;
        element.spriteIndex = SpriteIndex(assigned, s.sprite);
        element.x = s.x;
        element.y = s.y;
        layer.sprites.push_back(element);
      }
    } else if (l.kind == "background") {
      layer.kind = gamedata::kBackgroundLayer;
      layer.background.colour = FileColour(l.colour);
      layer.background.spriteIndex = SpriteIndex(assigned, l.background);
    } else if (l.kind == "effect") {
      layer.kind = gamedata::kEffectLayer;
      SetEffect(layer, l.fx);
    } else {
      layer.kind = gamedata::kPlainLayer;
    }
    room.layers.push_back(std::move(layer));
  }
  return room;
}

}  // namespace

// Counts only rooms that have a slot, the same ones WriteRoomChunk walks. Rooms with 3 and 2
// instances give 100005; no instances give 100000, one below the first id. Any change to how ids
// are handed out must be made here too.
int32_t LastPlacedInstanceId(const manifest::Manifest& manifest, const manifest::AssignedManifest& assigned) {
  int32_t count = 0;
  for (const manifest::RoomSpec& r : manifest.rooms)
    if (assigned.rooms.Find(r.name) >= 0) count += int32_t(r.instances.size());
  return kFirstInstanceId - 1 + count;
}

void WriteRoomChunk(gamedata::GameDataWriter& writer, const manifest::Manifest& manifest,
                    const manifest::AssignedManifest& assigned, const CodePlan& code) {
  // Holds pointers into the manifest's room list, which must not change during the call.
  std::map<std::string, const manifest::RoomSpec*> byName;
  for (const manifest::RoomSpec& r : manifest.rooms) byName[r.name] = &r;
  gamedata::RoomListSpec list;
  int32_t nextId = kFirstInstanceId;
  int32_t nextLayerId = 1;
  // Slot order decides both the room index and the ids. The two lists grow together, so entry n of
  // each describes slot n; an absent slot gets a default room and uses up no ids.
  for (const std::string& name : assigned.rooms.slots) {
    const auto it = byName.find(name);
    list.absent.push_back(it == byName.end());
    list.rooms.push_back(it == byName.end() ? gamedata::RoomSpec{}
                                            : Room(*it->second, assigned, code, nextId, nextLayerId));
  }
  gamedata::WriteRooms(writer, list);
}

}  // namespace gamebuild
