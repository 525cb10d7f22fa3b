/*
 * Gives each named asset a slot number within its kind. AssignAll first expands sprite entries
 * into their period and size variants, then turns each kind into index requests and has
 * AssignIndices build a table from them. Pins are placed before the free slots are filled, so the
 * order of unpinned entries decides their numbers. Once the sprite table is complete, the indices
 * are copied back into the expanded sprites by name.
 */
#include "tools/gamemanifest/IndexAssignment.h"

namespace manifest {

namespace {

// Halves the three channels in one shift; the mask drops the bit that each channel hands down to
// its neighbour. 0xFF8040 shifts to 0x7FC020 and is masked to 0x7F4020.
uint32_t Darker(uint32_t colour) { return (colour >> 1) & 0x7F7F7F; }

// A box at half scale, rounded outward so that it still covers the 2k box.
ArtBox HalfBox(const ArtBox& box) {
  // Left and top round down, right and bottom round up: a span of 5..9 becomes 2..5, which covers
  // 4..10 at full scale.
  return {box.left / 2, box.top / 2, (box.right + 1) / 2, (box.bottom + 1) / 2};
}

// Works for any entry type that has name, index and file, and keeps the entry order, which
// AssignIndices relies on for unpinned assets.
template <typename T>
std::vector<IndexRequest> Requests(const std::vector<T>& entries) {
  std::vector<IndexRequest> requests;
  for (const T& e : entries) requests.push_back({e.name, e.index, e.file});
  return requests;
}

}  // namespace

int64_t IndexTable::Find(const std::string& name) const {
  const auto it = byName.find(name);
  return it == byName.end() ? -1 : it->second;
}

const std::string& IndexTable::At(int64_t index) const {
  // The function returns a reference, so an out-of-range index needs a string that outlives the
  // call.
  static const std::string kEmpty;
  if (index < 0 || size_t(index) >= slots.size()) return kEmpty;
  return slots[size_t(index)];
}

// Works in three passes: find repeated names, place pins, fill gaps. With A pinned to 2, B
// unpinned, C also pinned to 2 and D unpinned, A takes 2, C is reported, then B gets 0, C gets 1
// and D gets 3. A repeated name receives no slot of its own, so looking it up finds the first
// holder's index.
IndexTable AssignIndices(const std::vector<IndexRequest>& requests, const std::string& kind,
                         Problems& problems) {
  IndexTable table;
  std::vector<bool> placed(requests.size(), false);
  std::map<std::string, std::string> seen;  // name -> file
  std::vector<bool> duplicate(requests.size(), false);
  for (size_t i = 0; i < requests.size(); ++i) {
    const IndexRequest& r = requests[i];
    // emplace leaves the first entry in place, so the problem names the file that used the name
    // first.
    const auto [it, fresh] = seen.emplace(r.name, r.file);
    if (!fresh) {
      problems.Add(r.file, r.name, "the " + kind + " name is already used in " + it->second);
      duplicate[i] = true;
    }
  }
  const auto put = [&](size_t i, int64_t index) {
    // Growing the table leaves "" in the slots between, which marks them free for the last pass. A
    // request therefore needs a non-empty name to hold its slot.
    if (size_t(index) >= table.slots.size()) table.slots.resize(size_t(index) + 1);
    table.slots[size_t(index)] = requests[i].name;
    table.byName.emplace(requests[i].name, index);
    placed[i] = true;
  };
  for (size_t i = 0; i < requests.size(); ++i) {
    const IndexRequest& r = requests[i];
    if (r.pinned < 0 || duplicate[i]) continue;
    if (size_t(r.pinned) < table.slots.size() && !table.slots[size_t(r.pinned)].empty()) {
      problems.Add(r.file, r.name,
                   kind + " index " + std::to_string(r.pinned) + " is already pinned by " +
                       table.slots[size_t(r.pinned)]);
      continue;
    }
    put(i, r.pinned);
  }
  size_t next = 0;
  // next never moves back, since slots below it are already filled; the slot just filled is
  // skipped by the while loop on the following round.
  for (size_t i = 0; i < requests.size(); ++i) {
    if (placed[i] || duplicate[i]) continue;
    while (next < table.slots.size() && !table.slots[next].empty()) ++next;
    put(i, int64_t(next));
  }
  return table;
}

std::vector<SpriteAsset> ExpandSprites(const std::vector<SpriteEntry>& entries) {
  std::vector<SpriteAsset> assets;
  for (size_t e = 0; e < entries.size(); ++e) {
    const SpriteEntry& entry = entries[e];
    // An empty list becomes a single "" variant, so the loops below still run once and add no
    // suffix to the name.
    const std::vector<std::string> periods =
        entry.periods.empty() ? std::vector<std::string>{""} : entry.periods;
    const std::vector<std::string> sizes = entry.sizes.empty() ? std::vector<std::string>{""} : entry.sizes;
    // Counts variants across both loops to match them with entry.indices. Periods dia and noite
    // with sizes 2k and 1k and indices {10, 11, 12} pin dia_2k, dia_1k and noite_2k in that order,
    // and leave noite_1k unpinned.
    size_t k = 0;
    for (const std::string& period : periods) {
      for (const std::string& size : sizes) {
        SpriteAsset a;
        a.entry = e;
        a.period = period;
        a.size = size;
        a.name = entry.name + (period.empty() ? "" : "_" + period) + (size.empty() ? "" : "_" + size);
        const bool half = size == "1k";
        // Rounds up, so a width of 101 becomes 51 and a width of 1 does not vanish.
        a.width = half ? (entry.art.width + 1) / 2 : entry.art.width;
        a.height = half ? (entry.art.height + 1) / 2 : entry.art.height;
        if (entry.origin == "top-left") {
          a.originX = a.originY = 0;
        } else if (entry.origin == "bottom-centre") {
          // Derived from the variant's own size, which must be set by now: a 101 wide 1k variant
          // is 51 wide with originX 25.
          a.originX = a.width / 2;
          a.originY = a.height;
        } else if (entry.origin == "xy") {
          a.originX = half ? entry.originX / 2 : entry.originX;
          a.originY = half ? entry.originY / 2 : entry.originY;
        } else {
          // Any other origin text, including an empty one, means the centre.
          a.originX = a.width / 2;
          a.originY = a.height / 2;
        }
        a.frames = entry.frames;
        a.colour = entry.art.colour;
        // A nightColour of 0 counts as not given and takes the darkened day colour.
        if (period == "noite")
          a.colour = entry.art.nightColour ? entry.art.nightColour : Darker(entry.art.colour);
        a.label = entry.art.label.empty() ? entry.name : entry.art.label;
        a.boxed = entry.art.boxed;
        a.firstBox = half ? HalfBox(entry.art.firstBox) : entry.art.firstBox;
        a.lastBox = half ? HalfBox(entry.art.lastBox) : entry.art.lastBox;
        a.textureGroup = entry.textureGroup;
        const size_t at = a.textureGroup.find("{size}");
        // Replaces the first "{size}", six characters long; a sprite without size variants uses
        // the 2k group.
        if (at != std::string::npos) a.textureGroup.replace(at, 6, size.empty() ? "2k" : size);
        a.pinned = k < entry.indices.size() ? entry.indices[k] : -1;
        assets.push_back(a);
        ++k;
      }
    }
  }
  return assets;
}

AssignedManifest AssignAll(const Manifest& manifest, Problems& problems) {
  AssignedManifest out;
  out.sprites = ExpandSprites(manifest.sprites);
  std::vector<IndexRequest> spriteRequests;
  for (const SpriteAsset& a : out.sprites)
    spriteRequests.push_back({a.name, a.pinned, manifest.sprites[a.entry].file});
  out.spriteTable = AssignIndices(spriteRequests, "sprite", problems);
  // Must follow the assignment, as conflicts and free slots settle the final index, which may
  // differ from the pin.
  for (SpriteAsset& a : out.sprites) a.index = out.spriteTable.Find(a.name);
  out.objects = AssignIndices(Requests(manifest.objects), "object", problems);
  out.rooms = AssignIndices(Requests(manifest.rooms), "room", problems);
  out.fonts = AssignIndices(Requests(manifest.fonts), "font", problems);
  out.curves = AssignIndices(Requests(manifest.curves), "curve", problems);
  out.paths = AssignIndices(Requests(manifest.paths), "path", problems);
  out.shaders = AssignIndices(Requests(manifest.shaders), "shader", problems);
  out.sounds = AssignIndices(Requests(manifest.sounds), "sound", problems);
  return out;
}

}  // namespace manifest
