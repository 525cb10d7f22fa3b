/*
 * Compares what the game's code relies on, as listed in the manifest's demands, with the content
 * of the manifest and the indices assigned to its assets. CheckDemands wraps the inputs in one
 * context and runs the sprite, object, room and remaining checks in turn. A mismatch becomes an
 * entry in the shared problem list and checking goes on, so one run can report many. The inputs
 * are only read, and no check depends on the result of another.
 */
#include "tools/gamemanifest/DemandChecks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "tools/gamemanifest/JsonValue.h"
#include "tools/gamemanifest/SpriteLookup.h"
#include "tools/gamemanifest/TextCase.h"

namespace manifest {

namespace {

// Keeps references only, so the manifest, the assignment and the problem list must outlive it.
class DemandContext {
 public:
  DemandContext(const Manifest& m, const AssignedManifest& a, Problems& p)
      : manifest(m), assigned(a), problems(p) {}
  // Files the problem under the demands file, so the reader is led to the demand and not to the
  // asset that breaks it.
  void Fail(const std::string& demand, const std::string& what) {
    problems.Add(manifest.demands.file, demand, what);
  }

  const Manifest& manifest;
  const AssignedManifest& assigned;
  Problems& problems;
};

// Starts at bit 20 to give six digits, highest first: 0xff8000 becomes "#ff8000". Bits from 24 up
// are left out.
std::string ColourText(uint32_t colour) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (int shift = 20; shift >= 0; shift -= 4) text += kDigits[(colour >> shift) & 15];
  return text;
}

std::string BoxText(const ArtBox& box) {
  return "[" + std::to_string(box.left) + ", " + std::to_string(box.top) + ", " + std::to_string(box.right) +
         ", " + std::to_string(box.bottom) + "]";
}

// Equal numbers (whole or not), texts or bools.
bool SameScalar(const JsonValue& a, const JsonValue& b) {
  // Has to come before the kind comparison, or equal numbers stored under different kinds would
  // not match.
  if (a.IsNumber() && b.IsNumber()) return a.AsDouble() == b.AsDouble();
  if (a.kind != b.kind) return false;
  if (a.kind == JsonValue::Kind::String) return a.text == b.text;
  if (a.kind == JsonValue::Kind::Bool) return a.boolean == b.boolean;
  // Two nulls are equal; arrays are never equal here, whatever they hold.
  return a.kind == JsonValue::Kind::Null;
}

// Returns the first table of that name as a pointer into the manifest, or null, which callers have
// to test.
const ContentTable* FindTable(const Manifest& manifest, const std::string& name) {
  for (const ContentTable& t : manifest.content) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

// An empty expected name accepts whatever sits at the index; a vacant index is reported in either
// case.
void CheckIndexed(DemandContext& c, const char* kind, const std::map<int64_t, std::string>& demanded,
                  const IndexTable& table) {
  for (const auto& [index, name] : demanded) {
    const std::string& there = table.At(index);
    const std::string demand = std::string(kind) + " " + std::to_string(index);
    if (there.empty())
      c.Fail(demand, "no " + std::string(kind) + " sits at index " + std::to_string(index));
    else if (!name.empty() && there != name)
      c.Fail(demand, "holds \"" + there + "\"; the code expects \"" + name + "\"");
  }
}

// Asks only that each index is occupied, whatever the name there.
void CheckFilled(DemandContext& c, const char* kind, const std::vector<int64_t>& indices,
                 const IndexTable& table) {
  for (int64_t index : indices) {
    if (table.At(index).empty()) {
      c.Fail(std::string(kind) + " " + std::to_string(index),
             std::string("no ") + kind + " sits at that index");
    }
  }
}

void CheckSprites(DemandContext& c) {
  const IndexTable& sprites = c.assigned.spriteTable;
  CheckFilled(c, "sprite", c.manifest.demands.sprites, sprites);
  for (const auto& [one, two] : c.manifest.demands.spritePairs) {
    const std::string demand = "sprite pair " + std::to_string(one) + "/" + std::to_string(two);
    const std::string& a = sprites.At(one);
    const std::string& b = sprites.At(two);
    if (a.empty() || b.empty()) {
      // The pair found from the first name is compared element by element, so the order in which a
      // demand lists its two indices counts.
      c.Fail(demand, "both indices must hold a sprite");
    } else if (TextureSizePair(sprites, a) != std::array<int64_t, 2>{one, two}) {
      c.Fail(demand, "\"" + a + "\" and \"" + b + "\" must be the 1k and 2k variants of one name");
    }
  }
  for (int64_t index : c.manifest.demands.textureSizeSprites) {
    const std::string demand = "texture-size sprite " + std::to_string(index);
    const std::string& name = sprites.At(index);
    if (name.empty()) {
      c.Fail(demand, "no sprite sits at that index");
      continue;
    }
    const std::array<int64_t, 2> pair = TextureSizePair(sprites, name);
    // A name that comes back unchanged has no size suffix and is refused even if a complete pair
    // was found for it.
    if (WithoutSizeSuffix(name) == name || !Complete(pair)) {
      c.Fail(demand, "\"" + name + "\" needs a _1k/_2k name and a twin of the other size");
    }
  }
  for (const std::string& name : c.manifest.demands.spriteNames) {
    if (!Complete(TextureSizePair(sprites, name)))
      c.Fail("sprite name " + name, "needs " + name + "_1k and " + name + "_2k");
  }
  for (const std::string& name : c.manifest.demands.battleSpriteNames) {
    if (!Complete(BattleSpriteSet(sprites, name))) {
      c.Fail("battle sprite " + name,
             "needs its _1k and _2k variants (both periods when it has _dia/_noite ones)");
    }
  }
  std::map<std::string, int> frames;
  for (const SpriteAsset& a : c.assigned.sprites) frames[a.name] = a.frames;
  for (const auto& [name, minimum] : c.manifest.demands.minFrames) {
    bool any = false;
    for (const SpriteAsset& a : c.assigned.sprites) {
      // The demand may give the sprite's own name or that of the manifest entry it came from, so
      // one demand can hold several sprites of an entry to the same minimum. With a minimum of 8,
      // a sprite of 8 frames passes and one of 7 is reported.
      if (a.name != name && c.manifest.sprites[a.entry].name != name) continue;
      any = true;
      if (a.frames < minimum) {
        c.Fail("frames of " + name, "\"" + a.name + "\" has " + std::to_string(a.frames) +
                                        " frames; the code needs " + std::to_string(minimum));
      }
    }
    // Without this, a misspelt name would match nothing and pass silently.
    if (!any) c.Fail("frames of " + name, "no sprite of that name");
  }
  for (const Demands::SpriteArt& art : c.manifest.demands.spriteArt) {
    // A negative index means the demand identifies its sprite by name.
    const bool byName = art.index < 0;
    const std::string demand = "art of sprite " + (byName ? art.name : std::to_string(art.index));
    const auto at = std::find_if(
        c.assigned.sprites.begin(), c.assigned.sprites.end(),
        [&](const SpriteAsset& a) { return byName ? a.name == art.name : a.index == art.index; });
    if (at == c.assigned.sprites.end()) {
      c.Fail(demand, byName ? "no sprite has that name" : "no sprite sits at that index");
      continue;
    }
    // This test and the three after it are independent, so one sprite can be reported for its
    // origin, size, boxes and colour at once.
    if (at->originX != art.originX || at->originY != art.originY) {
      c.Fail(demand, "\"" + at->name + "\" has its origin at [" + std::to_string(at->originX) + ", " +
                         std::to_string(at->originY) + "]; the code draws it from [" +
                         std::to_string(art.originX) + ", " + std::to_string(art.originY) + "]");
    }
    // A demanded width of 0 or less leaves the size open, height included.
    if (art.width > 0 && (at->width != art.width || at->height != art.height)) {
      c.Fail(demand, "\"" + at->name + "\" is " + std::to_string(at->width) + " x " +
                         std::to_string(at->height) + "; the code lays it out as " +
                         std::to_string(art.width) + " x " + std::to_string(art.height));
    }
    // Art that declares no box fails here whatever its stored box values are.
    if (art.boxed && (!at->boxed || at->firstBox != art.firstBox || at->lastBox != art.lastBox)) {
      c.Fail(demand, "\"" + at->name + "\" must draw frame 0 inside " + BoxText(art.firstBox) +
                         " and its last frame inside " + BoxText(art.lastBox) +
                         ", transparent outside (\"frame_box\" of its art); the code's masks follow them");
    }
    if (art.tinted && at->colour != art.colour)
      c.Fail(demand, "\"" + at->name + "\" has art of another colour; the code tints it, so it must be " +
                         ColourText(art.colour));
  }
  for (const std::vector<std::string>& run : c.manifest.demands.consecutiveSprites) {
    const int64_t first = sprites.Find(run[0]);
    for (size_t i = 0; i < run.size(); ++i) {
      // Positions are counted from the first name: if it sits at 12, the third must be at 14. A
      // missing first name fails at once.
      if (first < 0 || sprites.Find(run[i]) != first + int64_t(i)) {
        c.Fail("consecutive sprites " + run[0], "\"" + run[i] + "\" must sit right after the one before it");
        // Stops at the first gap, since the names behind it would mostly fail for the same reason.
        break;
      }
    }
  }
}

void CheckObjects(DemandContext& c) {
  CheckIndexed(c, "object", c.manifest.demands.objects, c.assigned.objects);
  std::map<std::string, const ObjectEntry*> byName;
  // emplace keeps the first entry when a name occurs twice.
  for (const ObjectEntry& o : c.manifest.objects) byName.emplace(o.name, &o);
  for (const auto& [child, ancestor] : c.manifest.demands.descends) {
    const std::string demand = child + " under " + ancestor;
    auto it = byName.find(child);
    if (it == byName.end()) {
      c.Fail(demand, "\"" + child + "\" is not an object");
      continue;
    }
    bool found = false;
    const ObjectEntry* at = it->second;
    // The step limit ends the walk if parents form a loop: with three objects it takes at most
    // four steps. An object without a parent, or with one that is not in the manifest, ends it
    // earlier.
    for (size_t steps = 0; at && !at->parent.empty() && steps <= byName.size(); ++steps) {
      // Compared by name before the parent is looked up, so the ancestor itself need not be among
      // the manifest's objects. The child's own name is not tested at the start, so an object does
      // not count as its own ancestor.
      if (at->parent == ancestor) {
        found = true;
        break;
      }
      const auto up = byName.find(at->parent);
      at = up == byName.end() ? nullptr : up->second;
    }
    if (!found) c.Fail(demand, "\"" + child + "\" must descend from \"" + ancestor + "\"");
  }
  for (const std::string& name : c.manifest.demands.objectNames) {
    if (byName.count(name) == 0) c.Fail("object " + name, "the code names it; it is not an object");
  }
  for (const std::string& name : c.manifest.demands.persistent) {
    const auto it = byName.find(name);
    if (it == byName.end())
      c.Fail("persistent " + name, "not an object");
    else if (!it->second->persistent)
      c.Fail("persistent " + name, "must be persistent");
  }
}

// Layers draw from the greatest depth to the least; a layer's instances in
// the order they are placed. Both objects must be placed, and every
// instance of `under` drawn before every instance of `over`.
bool DrawnUnder(const RoomSpec& r, const std::string& under, const std::string& over) {
  // Matches the layer name exactly, unlike the layer check in CheckRooms, which ignores case.
  const auto layerNamed = [&](const std::string& layer) -> const LayerSpec* {
    for (const LayerSpec& l : r.layers) {
      if (l.name == layer) return &l;
    }
    return nullptr;
  };
  bool placedUnder = false, placedOver = false;
  for (size_t i = 0; i < r.instances.size(); ++i) {
    if (r.instances[i].object != under) continue;
    placedUnder = true;
    const LayerSpec* low = layerNamed(r.instances[i].layer);
    for (size_t j = 0; j < r.instances.size(); ++j) {
      if (r.instances[j].object != over) continue;
      placedOver = true;
      const LayerSpec* high = layerNamed(r.instances[j].layer);
      // An instance whose layer the room does not list has no depth to compare, so the order
      // cannot be confirmed.
      if (low == nullptr || high == nullptr) return false;
      // Depth 200 is drawn before depth 100. On one layer the earlier instance comes first; two
      // different layers of equal depth settle nothing and count as a failure.
      const bool drawnFirst = low->depth > high->depth || (low == high && i < j);
      if (!drawnFirst) return false;
    }
  }
  // Without both flags, a room that lacks one of the objects would pass because there was no pair
  // to compare.
  return placedUnder && placedOver;
}

void CheckRooms(DemandContext& c) {
  CheckIndexed(c, "room", c.manifest.demands.rooms, c.assigned.rooms);
  std::map<std::string, const RoomSpec*> byName;
  for (const RoomSpec& r : c.manifest.rooms) byName.emplace(r.name, &r);
  // Reports an unknown room itself, so callers only have to skip the demand when they get null.
  const auto room = [&](const std::string& name, const std::string& demand) -> const RoomSpec* {
    const auto it = byName.find(name);
    if (it == byName.end()) c.Fail(demand, "\"" + name + "\" is not a room");
    return it == byName.end() ? nullptr : it->second;
  };
  for (const auto& [name, layers] : c.manifest.demands.roomLayers) {
    const RoomSpec* r = room(name, "layers of " + name);
    if (!r) continue;
    for (const std::string& layer : layers) {
      bool found = false;
      for (const LayerSpec& l : r->layers) found = found || Lower(l.name) == Lower(layer);
      if (!found) c.Fail("layers of " + name, "layer \"" + layer + "\" is missing");
    }
  }
  for (const auto& [name, objects] : c.manifest.demands.roomInstances) {
    const RoomSpec* r = room(name, "instances of " + name);
    if (!r) continue;
    for (const std::string& object : objects) {
      bool found = false;
      for (const InstanceSpec& in : r->instances) found = found || in.object == object;
      if (!found) c.Fail("instances of " + name, "no \"" + object + "\" is placed");
    }
  }
  for (const Demands::CreationOrder& order : c.manifest.demands.creationOrder) {
    const std::string demand = "creation order in " + order.room;
    const RoomSpec* r = room(order.room, demand);
    if (!r) continue;
    // The instance count is no valid position, so it stands for "not placed".
    size_t first = r->instances.size(), then = r->instances.size();
    // Walking backwards leaves the lowest position of each object in the end. With the first
    // object at 2 and 5 and the other at 3, 2 is compared with 3 and the demand holds.
    for (size_t i = r->instances.size(); i-- > 0;) {
      if (r->instances[i].object == order.first) first = i;
      if (r->instances[i].object == order.then) then = i;
    }
    if (first == r->instances.size() || then == r->instances.size() || first > then) {
      c.Fail(demand, "\"" + order.first + "\" must be placed, and created before \"" + order.then + "\"");
    }
  }
  // Reuses the creation-order type: `first` names the object drawn below, `then` the one drawn
  // above.
  for (const Demands::CreationOrder& order : c.manifest.demands.drawnOver) {
    const std::string demand = "drawing order in " + order.room;
    const RoomSpec* r = room(order.room, demand);
    if (!r) continue;
    if (!DrawnUnder(*r, order.first, order.then)) {
      c.Fail(demand, "\"" + order.first + "\" must be placed, and drawn under every \"" + order.then +
                         "\": on a layer of greater depth, or earlier on the same layer");
    }
  }
}

void CheckOthers(DemandContext& c) {
  const Demands& d = c.manifest.demands;
  CheckFilled(c, "font", d.fonts, c.assigned.fonts);
  CheckFilled(c, "curve", d.curves, c.assigned.curves);
  CheckFilled(c, "path", d.paths, c.assigned.paths);
  CheckFilled(c, "shader", d.shaders, c.assigned.shaders);
  CheckFilled(c, "sound", d.sounds, c.assigned.sounds);
  for (const std::string& name : d.notAssets) {
    for (const IndexTable* t :
         {&c.assigned.objects, &c.assigned.spriteTable, &c.assigned.rooms, &c.assigned.fonts,
          &c.assigned.curves, &c.assigned.paths, &c.assigned.shaders, &c.assigned.sounds}) {
      // Find gives a negative number for an unknown name. The loop does not stop at a hit, so a
      // name used in two tables is reported twice.
      if (t->Find(name) >= 0) {
        c.Fail("not an asset: " + name,
               "the code reads it as a variable; an asset of that name would mislead");
      }
    }
  }
  std::set<std::string> groups;
  for (const TextureGroupSpec& g : c.manifest.project.textureGroups) groups.insert(g.name);
  for (const std::string& g : d.textureGroups) {
    if (!groups.count(g)) c.Fail("texture group " + g, "not listed in project.json");
  }
  for (const auto& [table, ids] : d.contentIds) {
    const ContentTable* found = FindTable(c.manifest, table);
    if (!found) {
      c.Fail("content " + table, "the table is missing");
      continue;
    }
    std::set<std::string> present;
    for (const JsonValue& row : found->rows) {
      // Only a row whose first cell is a text has an id; other rows are passed over.
      if (!row.items.empty() && row.items[0].kind == JsonValue::Kind::String)
        present.insert(row.items[0].text);
    }
    for (const std::string& id : ids) {
      if (!present.count(id)) c.Fail("content " + table, "row \"" + id + "\" is missing");
    }
  }
  for (const auto& [table, count] : d.contentRows) {
    const ContentTable* found = FindTable(c.manifest, table);
    // A missing table is reported like one with too few rows.
    if (!found || int64_t(found->rows.size()) < count) {
      c.Fail("content " + table,
             "needs at least " + std::to_string(count) + " rows; the code reads them by position");
    }
  }
  for (const Demands::ContentRowWith& demand : d.contentRowsWith) {
    const ContentTable* found = FindTable(c.manifest, demand.table);
    const auto holds = [&demand, found](const JsonValue& row) {
      // The row's position comes from its address, so the lambda must take the row by reference
      // and run on elements of found->rows; a copy would give a meaningless index.
      const int64_t at = &row - found->rows.data();
      // An excepted row does not count even when its cells match, so the demand needs another row
      // that does.
      if (std::find(demand.exceptRows.begin(), demand.exceptRows.end(), at) != demand.exceptRows.end())
        return false;
      for (const auto& [column, value] : demand.cells) {
        // A row too short to have the column does not match. All listed cells must match in the
        // same row.
        if (size_t(column) >= row.items.size() || !SameScalar(row.items[size_t(column)], value)) return false;
      }
      return true;
    };
    // The null test has to come first, because `holds` reads found->rows.
    if (found == nullptr || std::none_of(found->rows.begin(), found->rows.end(), holds)) {
      std::string cells;
      for (const auto& [column, value] : demand.cells)
        cells += (cells.empty() ? "" : ", ") + WriteJson(value, 0) + " in column " + std::to_string(column);
      std::string except;
      for (int64_t row : demand.exceptRows) except += (except.empty() ? "" : ", ") + std::to_string(row);
      if (!except.empty()) cells += " outside rows " + except;
      c.Fail("content " + demand.table, "needs a row with " + cells + "; the code looks for one");
    }
  }
  for (const Demands::ContentCellAtLeast& demand : d.contentCellsAtLeast) {
    const ContentTable* found = FindTable(c.manifest, demand.table);
    // A row id takes precedence; the row index is used only when the id is empty.
    const std::string row = demand.rowId.empty() ? "row " + std::to_string(demand.rowIndex) : demand.rowId;
    const std::string where = "content " + demand.table + " " + row + " column " +
                              std::to_string(demand.column) +
                              (demand.element >= 0 ? "[" + std::to_string(demand.element) + "]" : "");
    const JsonValue* rowValue = nullptr;
    if (found != nullptr) {
      // Stops at the first matching row, so a repeated id further down is not looked at.
      for (size_t i = 0; i < found->rows.size() && rowValue == nullptr; ++i) {
        const JsonValue& candidate = found->rows[i];
        const bool byId = !demand.rowId.empty() && !candidate.items.empty() &&
                          candidate.items[0].kind == JsonValue::Kind::String &&
                          candidate.items[0].text == demand.rowId;
        if (byId || (demand.rowId.empty() && int64_t(i) == demand.rowIndex)) rowValue = &candidate;
      }
    }
    // A missing table, row or column all end as a null cell, which the test below reports as one
    // kind of failure.
    const JsonValue* cell = rowValue != nullptr && size_t(demand.column) < rowValue->items.size()
                                ? &rowValue->items[size_t(demand.column)]
                                : nullptr;
    // A non-negative element steps into an array cell; a cell that is no array, or is too short,
    // becomes null as well.
    if (cell != nullptr && demand.element >= 0)
      cell = cell->kind == JsonValue::Kind::Array && size_t(demand.element) < cell->items.size()
                 ? &cell->items[size_t(demand.element)]
                 : nullptr;
    // Written as a negated >= so that a value that cannot be compared, such as NaN, fails too.
    if (cell == nullptr || !cell->IsNumber() || !(cell->AsDouble() >= demand.atLeast)) {
      const double least = demand.atLeast;
      // Prints a whole limit as "3" instead of "3.000000"; the bound keeps the conversion to
      // int64_t within range.
      const std::string number = least == std::floor(least) && std::fabs(least) < 1e15
                                     ? std::to_string(int64_t(least))
                                     : std::to_string(least);
      c.Fail(where, "must be a number of at least " + number + "; the code relies on it");
    }
  }
  std::set<std::string> texts;
  // The first column of a strings row is its id.
  for (const auto& row : c.manifest.strings.rows) texts.insert(row[0]);
  for (const std::string& id : d.strings) {
    if (!texts.count(id)) c.Fail("text " + id, "not in the strings table");
  }
}

}  // namespace

// Adds to `problems` and returns nothing, so the caller judges the outcome from that list.
// `assigned` must come from this same manifest, because its sprites refer to manifest.sprites by
// position.
void CheckDemands(const Manifest& manifest, const AssignedManifest& assigned, Problems& problems) {
  DemandContext c(manifest, assigned, problems);
  CheckSprites(c);
  CheckObjects(c);
  CheckRooms(c);
  CheckOthers(c);
}

}  // namespace manifest
