/*
 * Turns two parsed JSON documents into manifest.project and manifest.demands, checking shape and
 * range on the way. Both entry points wrap the top value in an EntryReader, give up at once if it
 * is not an object, then read key by key, with inner objects going through readers made by Nested.
 * Most faults are reported without stopping, so one run can gather many of them. An entry with a
 * fault may still be stored, so whether the input was good must be learned from problems, not from
 * manifest.
 */
#include "tools/gamemanifest/ReadProject.h"

#include "tools/gamemanifest/EntryReader.h"
#include "tools/gamemanifest/ReadAssets.h"

namespace manifest {

namespace {

// Bounds origins to -4096..4096, sizes to 1..4096 and frame box edges to 0..4096, which also lets
// those values be cast to int without loss.
constexpr int64_t kMaxOrigin = 4096;  // the largest side of a sprite's art

// {"index": n, "name": "x" or null} entries of a pinned-index demand.
void IndexedNames(EntryReader& reader, const char* key, std::map<int64_t, std::string>& out) {
  const JsonValue* list = reader.Array(key);
  if (list == nullptr) return;
  for (size_t i = 0; i < list->items.size(); ++i) {
    // The label carries the position, as in objects[2], so that a fault can be traced to its place
    // in the list.
    EntryReader item = reader.Nested(list->items[i], std::string(key) + "[" + std::to_string(i) + "]");
    if (!item.IsObject()) continue;
    const int64_t index = item.RequiredInt("index", 0, kMaxAssetIndex);
    const std::string name = item.OptionalName("name");
    item.SkipNote();
    item.Finish();
    // The test must come before the assignment below, which would make the index present. On a
    // repeat the later name wins: 7 with "a" and then 7 with "b" is reported and leaves 7 mapped
    // to "b".
    if (out.count(index)) item.Fail("index " + std::to_string(index) + " is demanded twice");
    out[index] = name;
  }
}

// {"key": ["a", "b"]} maps of string lists.
void NameLists(EntryReader& reader, const char* key, std::map<std::string, std::vector<std::string>>& out) {
  const JsonValue* map = reader.Object(key);
  if (map == nullptr) return;
  EntryReader lists = reader.Nested(*map, key);
  // The member names are data rather than fixed keys, so the loop asks the reader for each name it
  // finds in the map. A name whose list comes back empty still gets an entry in out.
  for (const auto& [name, value] : map->members) out[name] = lists.Strings(name.c_str());
}

// [room, object, object] triples, each pair of objects ordered as `what` says.
void RoomObjectPairs(EntryReader& reader, const char* key, const char* what,
                     std::vector<Demands::CreationOrder>& out) {
  const JsonValue* list = reader.Array(key);
  if (list == nullptr) return;
  for (const JsonValue& item : list->items) {
    std::vector<std::string> names;
    // Only strings are collected, so any other kind of element leaves names shorter than the item
    // itself.
    for (const JsonValue& n : item.items) {
      if (n.kind == JsonValue::Kind::String) names.push_back(n.text);
    }
    // Both counts are needed. ["r", "a", 1] has three items but two names, while ["r", "a", 1,
    // "b"] has three names but four items, and both are refused.
    if (item.kind != JsonValue::Kind::Array || names.size() != 3 || item.items.size() != 3) {
      reader.Fail(std::string("\"") + key + "\" must hold [room, " + what + "] triples");
      continue;
    }
    // Position carries the meaning: the room comes first, then the two objects in the order that
    // what describes.
    out.push_back({names[0], names[1], names[2]});
  }
}

// Collects the well-formed pairs in file order. A malformed pair is reported and left out, so the
// result can be shorter than the list.
std::vector<std::pair<int64_t, int64_t>> Pairs(EntryReader& reader, const char* key) {
  std::vector<std::pair<int64_t, int64_t>> out;
  const JsonValue* list = reader.Array(key);
  if (list == nullptr) return out;
  for (const JsonValue& item : list->items) {
    // The size test must stay ahead of the element tests: || stops at the first true condition,
    // which keeps items[0] and items[1] from being read in a shorter list.
    if (item.kind != JsonValue::Kind::Array || item.items.size() != 2 ||
        item.items[0].kind != JsonValue::Kind::Int || item.items[1].kind != JsonValue::Kind::Int) {
      reader.Fail(std::string("\"") + key + "\" must hold [1k index, 2k index] pairs");
      continue;
    }
    out.emplace_back(item.items[0].integer, item.items[1].integer);
  }
  return out;
}

}  // namespace

// Fills manifest.project in place. Values under window and boot_video are assigned only if those
// objects are given, otherwise the fields keep what they held before the call. Texture groups are
// appended to those already there.
void ReadProject(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  EntryReader reader(top, file, "", problems);
  if (!reader.IsObject()) return;
  ProjectSpec& project = manifest.project;
  project.name = reader.RequiredString("name");
  // The name has to be read first because it is the fallback for the display name.
  project.displayName = reader.String("display_name", project.name);
  if (const JsonValue* window = reader.Object("window")) {
    EntryReader w = reader.Nested(*window, "window");
    // The upper limit of 16384 keeps the cast to int lossless, here and for the height.
    project.width = int(w.Int("width", 1920, 1, 16384));
    project.height = int(w.Int("height", 1080, 1, 16384));
    w.SkipNote();
    w.Finish();
  }
  project.roomOrder = reader.Strings("room_order");
  // An empty list is a fault because the first room named is the start room.
  if (project.roomOrder.empty()) reader.Fail("\"room_order\" must name the rooms, the start room first");
  project.globalScriptsFirst = reader.Strings("global_scripts_first");
  if (const JsonValue* groups = reader.Array("texture_groups")) {
    for (size_t i = 0; i < groups->items.size(); ++i) {
      EntryReader g = reader.Nested(groups->items[i], "texture_groups[" + std::to_string(i) + "]");
      // An element that is not an object adds no group, so positions in textureGroups can differ
      // from those in the file.
      if (!g.IsObject()) continue;
      TextureGroupSpec spec;
      spec.name = g.RequiredString("name");
      spec.dynamic = g.Bool("dynamic", false);
      spec.size = g.String("size");
      g.SkipNote();
      g.Finish();
      project.textureGroups.push_back(spec);
    }
  }
  project.audioGroups = reader.Strings("audio_groups");
  if (const JsonValue* video = reader.Object("boot_video")) {
    EntryReader v = reader.Nested(*video, "boot_video");
    project.bootVideo = v.RequiredString("file");
    const std::vector<int64_t> size = v.Ints("size", 16, 1920);
    // Both sides must be even as well as in range: [640, 360] is stored, while [640, 361] falls to
    // the report below and leaves the width and height untouched.
    if (size.size() == 2 && size[0] % 2 == 0 && size[1] % 2 == 0) {
      project.bootVideoWidth = int(size[0]);
      project.bootVideoHeight = int(size[1]);
    } else if (v.Has("size")) {
      // Reached only if the key is present, so leaving the size out is no fault here.
      v.Fail("\"size\" must be [width, height], even numbers 16..1920");
    }
    project.bootVideoSeconds = int(v.Int("seconds", 1, 1, 60));
    project.bootVideoColour = v.Colour("colour", 0);
    v.SkipNote();
    v.Finish();
  }
  reader.SkipNote();
  reader.Finish();
}

// Fills manifest.demands from one object. The lists and maps are independent of each other, and
// names are stored as text without being looked up among the manifest's assets here.
void ReadDemands(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  EntryReader reader(top, file, "", problems);
  if (!reader.IsObject()) return;
  Demands& d = manifest.demands;
  d.file = file;
  IndexedNames(reader, "objects", d.objects);
  IndexedNames(reader, "rooms", d.rooms);
  d.sprites = reader.Ints("sprites", 0, kMaxAssetIndex);
  d.spritePairs = Pairs(reader, "sprite_pairs");
  d.textureSizeSprites = reader.Ints("texture_size_sprites", 0, kMaxAssetIndex);
  d.spriteNames = reader.Strings("sprite_names");
  d.battleSpriteNames = reader.Strings("battle_sprite_names");
  if (const JsonValue* frames = reader.Object("min_frames")) {
    EntryReader f = reader.Nested(*frames, "min_frames");
    // The keys are sprite names chosen by the file, so the member list drives the reads. Each
    // count must lie in 1..256.
    for (const auto& [name, value] : frames->members)
      d.minFrames.emplace_back(name, int(f.Int(name.c_str(), 1, 1, 256)));
  }
  if (const JsonValue* runs = reader.Array("consecutive_sprites")) {
    for (const JsonValue& run : runs->items) {
      std::vector<std::string> names;
      for (const JsonValue& n : run.items) {
        if (n.kind == JsonValue::Kind::String) names.push_back(n.text);
      }
      // Comparing the two counts catches elements that are not strings: ["a", 1] gives one name
      // for two items. The last test refuses [] and ["a"], since a run needs at least two sprites
      // to have an order.
      if (run.kind != JsonValue::Kind::Array || names.size() != run.items.size() || names.size() < 2) {
        reader.Fail("\"consecutive_sprites\" must hold lists of two or more sprite names");
        continue;
      }
      d.consecutiveSprites.push_back(names);
    }
  }
  if (const JsonValue* arts = reader.Array("sprite_art")) {
    for (size_t i = 0; i < arts->items.size(); ++i) {
      EntryReader a = reader.Nested(arts->items[i], "sprite_art[" + std::to_string(i) + "]");
      if (!a.IsObject()) continue;
      Demands::SpriteArt art;
      // A sprite the code finds by name rather than index is named.
      if (a.Has("name")) {
        art.name = a.String("name", "");
        // With both keys given the name is kept and the index is not read, so art.index keeps its
        // initial value.
        if (a.Has("index")) a.Fail("give \"index\" or \"name\", not both");
      } else {
        art.index = a.RequiredInt("index", 0, kMaxAssetIndex);
      }
      const std::vector<int64_t> origin = a.Ints("origin", -kMaxOrigin, kMaxOrigin);
      // The origin is required, as a missing one also fails this test. The entry is still appended
      // further down after the report.
      if (origin.size() == 2) {
        art.originX = int(origin[0]);
        art.originY = int(origin[1]);
      } else {
        a.Fail("\"origin\" must be [x, y]");
      }
      // The size is optional, so it is read and checked only if present. Without it the width and
      // height keep their initial values.
      if (a.Has("size")) {
        const std::vector<int64_t> size = a.Ints("size", 1, kMaxOrigin);
        if (size.size() == 2) {
          art.width = int(size[0]);
          art.height = int(size[1]);
        } else {
          a.Fail("\"size\" must be [width, height]");
        }
      }
      if (const JsonValue* boxes = a.Object("frame_box")) {
        EntryReader b = a.Nested(*boxes, "frame_box");
        const std::vector<int64_t> first = b.Ints("first", 0, kMaxOrigin);
        const std::vector<int64_t> last = b.Ints("last", 0, kMaxOrigin);
        // The boxes are stored together or not at all, so boxed being true means that both hold
        // four edges. A first box with four numbers and a last box with three leaves boxed as it
        // was.
        if (first.size() == 4 && last.size() == 4) {
          art.boxed = true;
          art.firstBox = {int(first[0]), int(first[1]), int(first[2]), int(first[3])};
          art.lastBox = {int(last[0]), int(last[1]), int(last[2]), int(last[3])};
        } else {
          b.Fail("\"first\" and \"last\" must each be [left, top, right, bottom]");
        }
        b.SkipNote();
        b.Finish();
      }
      // A sprite the code only places, untinted, names no colour.
      art.tinted = a.Has("colour");
      // Presence is kept apart from the value because the fallback 0 could not be told from a
      // colour given as 0.
      if (art.tinted) art.colour = a.Colour("colour", 0);
      a.SkipNote();
      a.Finish();
      d.spriteArt.push_back(art);
    }
  }
  if (const JsonValue* pairs = reader.Array("descends")) {
    for (const JsonValue& pair : pairs->items) {
      // Size is checked before the elements are indexed, and the order matters: the child is
      // stored first and the ancestor second.
      if (pair.kind != JsonValue::Kind::Array || pair.items.size() != 2 ||
          pair.items[0].kind != JsonValue::Kind::String || pair.items[1].kind != JsonValue::Kind::String) {
        reader.Fail("\"descends\" must hold [child, ancestor] name pairs");
        continue;
      }
      d.descends.emplace_back(pair.items[0].text, pair.items[1].text);
    }
  }
  d.objectNames = reader.Strings("object_names");
  d.persistent = reader.Strings("persistent");
  NameLists(reader, "room_layers", d.roomLayers);
  NameLists(reader, "room_instances", d.roomInstances);
  // This list and the next share a shape and a reader. Only the wording of the error message and
  // the target list differ.
  RoomObjectPairs(reader, "creation_order", "object created first, object created later", d.creationOrder);
  RoomObjectPairs(reader, "drawn_over", "object drawn under, object drawn over it", d.drawnOver);
  d.notAssets = reader.Strings("not_assets");
  d.fonts = reader.Ints("fonts", 0, kMaxAssetIndex);
  d.curves = reader.Ints("curves", 0, kMaxAssetIndex);
  d.paths = reader.Ints("paths", 0, kMaxAssetIndex);
  d.shaders = reader.Ints("shaders", 0, kMaxAssetIndex);
  d.sounds = reader.Ints("sounds", 0, kMaxAssetIndex);
  d.textureGroups = reader.Strings("texture_groups");
  NameLists(reader, "content_ids", d.contentIds);
  if (const JsonValue* rows = reader.Object("content_rows")) {
    EntryReader r = reader.Nested(*rows, "content_rows");
    // Table names are the keys, so each one found is read in turn, with a row count from 0 to
    // 1000000.
    for (const auto& [table, value] : rows->members)
      d.contentRows[table] = r.Int(table.c_str(), 0, 0, 1000000);
  }
  if (const JsonValue* demands = reader.Array("content_rows_with")) {
    for (size_t i = 0; i < demands->items.size(); ++i) {
      EntryReader r = reader.Nested(demands->items[i], "content_rows_with[" + std::to_string(i) + "]");
      if (!r.IsObject()) {
        // Other lists in this function pass over an element that is not an object with a bare
        // continue, while this one also names the keys it expects.
        r.Fail("must be an object with \"table\" and \"cells\"");
        continue;
      }
      Demands::ContentRowWith demand;
      demand.table = r.RequiredString("table");
      if (const JsonValue* cells = r.Array("cells")) {
        for (const JsonValue& pair : cells->items) {
          // Only the column is checked, as a whole number of at least 0. The wanted value may be
          // of any JSON kind, so [3, "x"] and [3, true] both pass.
          if (pair.kind != JsonValue::Kind::Array || pair.items.size() != 2 ||
              pair.items[0].kind != JsonValue::Kind::Int || pair.items[0].integer < 0) {
            r.Fail("\"cells\" must hold [column, value] pairs");
            continue;
          }
          demand.cells.emplace_back(pair.items[0].integer, pair.items[1]);
        }
      }
      // Catches a missing list, an empty one and one whose pairs were all refused. In the last
      // case this report comes on top of those for the single pairs.
      if (demand.cells.empty()) r.Fail("\"cells\" must name at least one [column, value]");
      demand.exceptRows = r.Ints("except_rows", 0, 1000000);
      r.SkipNote();
      r.Finish();
      d.contentRowsWith.push_back(std::move(demand));
    }
  }
  if (const JsonValue* demands = reader.Array("content_cells_at_least")) {
    for (size_t i = 0; i < demands->items.size(); ++i) {
      EntryReader r = reader.Nested(demands->items[i], "content_cells_at_least[" + std::to_string(i) + "]");
      if (!r.IsObject()) {
        r.Fail("must be an object with \"table\", \"row\", \"column\" and \"at_least\"");
        continue;
      }
      Demands::ContentCellAtLeast demand;
      demand.table = r.RequiredString("table");
      if (const JsonValue* row = r.Member("row")) {
        // The JSON kind decides how the row is addressed: "boss" sets rowId and 4 sets rowIndex. A
        // negative or fractional number sets neither and is reported.
        if (row->kind == JsonValue::Kind::String)
          demand.rowId = row->text;
        else if (row->kind == JsonValue::Kind::Int && row->integer >= 0)
          demand.rowIndex = row->integer;
        else
          r.Fail("\"row\" must be a row id or a row position");
      } else {
        r.Fail("\"row\" is missing");
      }
      demand.column = r.RequiredInt("column", 0, 1000);
      // The fallback -1 lies outside the accepted 0..1000, so it can stand for no element being
      // given.
      demand.element = r.Int("element", -1, 0, 1000);
      demand.atLeast = r.Number("at_least", 0);
      // A limit of 0 is legitimate and is also the fallback, so only the presence of the key can
      // show that it was left out.
      if (!r.Has("at_least")) r.Fail("\"at_least\" is missing");
      r.SkipNote();
      r.Finish();
      d.contentCellsAtLeast.push_back(std::move(demand));
    }
  }
  d.strings = reader.Strings("strings");
  reader.SkipNote();
  reader.Finish();
}

}  // namespace manifest
