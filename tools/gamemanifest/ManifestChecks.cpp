/*
 * Checks a manifest against itself and against its assigned indices, adding what it finds to the
 * shared Problems list instead of stopping at the first fault. Names are resolved through the
 * assigned tables or through maps built here. Content takes the longest path: the ids of all
 * tables and texts are gathered first, so that a cell may link to a table listed later, then cells
 * are checked by their column's kind, and last come the rules that tie two columns together.
 */
#include "tools/gamemanifest/ManifestChecks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/gamemanifest/AttributeTexts.h"
#include "tools/gamemanifest/SpriteLookup.h"
#include "tools/gamemanifest/TextCase.h"

namespace manifest {

namespace {

bool FileExists(const Manifest& manifest, const std::string& path) {
  // With an error code passed in, a path that cannot be examined counts as not found instead of
  // throwing.
  std::error_code error;
  const std::filesystem::path p(path);
  // A relative path starts at the manifest's root, not at the working folder. A folder of that
  // name does not count as a file.
  return std::filesystem::is_regular_file(p.is_absolute() ? p : std::filesystem::path(manifest.root) / p,
                                          error);
}

void CheckObjects(const Manifest& manifest, const AssignedManifest& assigned, Problems& problems) {
  std::map<std::string, const ObjectEntry*> byName;
  // emplace keeps the first object of a name, so a later one with the same name does not change
  // where parent chains lead.
  for (const ObjectEntry& o : manifest.objects) byName.emplace(o.name, &o);
  for (const ObjectEntry& o : manifest.objects) {
    if (!o.parent.empty() && byName.count(o.parent) == 0) {
      problems.Add(o.file, o.name, "parent \"" + o.parent + "\" is not an object");
    }
    // Both fields may be empty for none; otherwise they need the full asset name, as the table is
    // not searched by base name here.
    for (const std::string* sprite : {&o.sprite, &o.mask}) {
      if (!sprite->empty() && assigned.spriteTable.Find(*sprite) < 0) {
        problems.Add(o.file, o.name,
                     "sprite \"" + *sprite + "\" is not a sprite (give the full variant name)");
      }
    }
    // Walk up; a chain longer than the object count has a cycle.
    const ObjectEntry* at = &o;
    for (size_t steps = 0; at && !at->parent.empty(); ++steps) {
      // A chain without repeats cannot have more steps than there are objects. With two objects
      // that are each other's parent, steps reaches 3, which is above 2, and the loop is reported.
      // An object outside the loop whose chain leads into it is reported as well.
      if (steps > manifest.objects.size()) {
        problems.Add(o.file, o.name, "its parent chain loops");
        break;
      }
      const auto it = byName.find(at->parent);
      // An unknown parent ends the walk; it was reported above for the object that names it.
      at = it == byName.end() ? nullptr : it->second;
    }
  }
}

// Names that become file names of the build (texture pages, content files)
// may hold only letters, digits and underscores: no folder steps.
bool SafeFileName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// A path written under the output folder: relative, names of letters,
// digits, "_", "-" and ".", and no step out of the folder.
bool SafeRelativePath(const std::string& path) {
  // A leading slash would make the path absolute, and a trailing one would name a folder.
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    // Without another slash find gives npos, which min cuts to the path's length so that the last
    // part is checked like the others. "a/b.mp4" gives "a", then "b.mp4" from 2 to 7; start
    // becomes 8 and the loop ends.
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    // A double slash shows up as an empty part and is refused along with the steps "." and "..".
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    }
    start = end + 1;
  }
  return true;
}

void CheckSprites(const Manifest& manifest, const AssignedManifest& assigned, Problems& problems) {
  std::map<std::string, std::string> groupSizes;
  for (const TextureGroupSpec& g : manifest.project.textureGroups) {
    // Filled completely before the sprites are looked at, so a sprite can use any listed group. An
    // empty size means the group takes art of any size.
    groupSizes[g.name] = g.size;
    if (!SafeFileName(g.name)) {
      problems.Add("project.json", "texture_groups",
                   "\"" + g.name + "\" must be letters, digits and underscores");
    }
    if (!g.size.empty() && g.size != "1k" && g.size != "2k")
      problems.Add("project.json", "texture_groups", "\"" + g.name + "\" size must be \"1k\" or \"2k\"");
  }
  // These are the expanded assets, one for each variant, so a single entry can be reported several
  // times. The entry field leads back to the manifest entry and its file.
  for (const SpriteAsset& a : assigned.sprites) {
    const auto group = groupSizes.find(a.textureGroup);
    if (group == groupSizes.end()) {
      problems.Add(manifest.sprites[a.entry].file, a.name,
                   "texture group \"" + a.textureGroup + "\" is not listed in project.json");
    } else if (!group->second.empty() && a.size != group->second) {
      // Art drawn at either size in a one-size group loads that whole group
      // at the other size too.
      problems.Add(manifest.sprites[a.entry].file, a.name,
                   "texture group \"" + a.textureGroup + "\" holds only " + group->second + " art");
    }
  }
}

void CheckRooms(const Manifest& manifest, const AssignedManifest& assigned, Problems& problems) {
  // Rooms are started and ordered by name, so a name that no room has would leave a gap in the
  // order.
  for (const std::string& name : manifest.project.roomOrder) {
    if (assigned.rooms.Find(name) < 0)
      problems.Add("project.json", "room_order", "\"" + name + "\" is not a room");
  }
  for (const RoomSpec& room : manifest.rooms) {
    std::map<std::string, const LayerSpec*> layers;
    for (const LayerSpec& layer : room.layers) {
      // Keyed by lower-case name because layer names ignore case. On a repeat the first layer
      // stays in the map, and the instances below are checked against that one.
      if (!layers.emplace(Lower(layer.name), &layer).second) {
        problems.Add(room.file, room.name,
                     "layer \"" + layer.name + "\" is listed twice (names ignore case)");
      }
      for (const SpriteElementSpec& element : layer.sprites) {
        if (assigned.spriteTable.Find(element.sprite) < 0) {
          problems.Add(room.file, room.name + " layer \"" + layer.name + "\"",
                       "sprite element \"" + element.sprite + "\" is not a sprite");
        }
      }
      if (!layer.sprites.empty() && layer.kind != "assets") {
        problems.Add(room.file, room.name + " layer \"" + layer.name + "\"",
                     "sprite elements need an assets layer");
      }
      if (!layer.background.empty() && assigned.spriteTable.Find(layer.background) < 0) {
        problems.Add(room.file, room.name + " layer \"" + layer.name + "\"",
                     "background \"" + layer.background + "\" is not a sprite");
      }
    }
    for (size_t i = 0; i < room.instances.size(); ++i) {
      const InstanceSpec& in = room.instances[i];
      const std::string entry = room.name + " instances[" + std::to_string(i) + "]";
      if (assigned.objects.Find(in.object) < 0)
        problems.Add(room.file, entry, "\"" + in.object + "\" is not an object");
      // The lookup must lower the name in the same way as the map's keys, or "Main" would not find
      // a layer listed as "main".
      const auto layer = layers.find(Lower(in.layer));
      if (layer == layers.end()) {
        problems.Add(room.file, entry, "layer \"" + in.layer + "\" is not a layer of the room");
      } else if (layer->second->kind != "instances") {
        problems.Add(room.file, entry, "layer \"" + in.layer + "\" is not an instances layer");
      }
      // The name holds the instance's position: the third instance of room rm_a needs
      // kzl_RoomCC_rm_a_2_PreCreate. Inserting, removing or moving an instance therefore changes
      // the names that the ones after it need.
      const std::string expected = "kzl_RoomCC_" + room.name + "_" + std::to_string(i) + "_PreCreate";
      if (!in.precreate.empty() && in.precreate != expected) {
        problems.Add(room.file, entry,
                     "creation function \"" + in.precreate + "\" must be \"" + expected +
                         "\": the number is the instance's place in the list");
      }
    }
  }
}

// Sources the build reads must exist on disk. Empty names are passed over here.
void CheckFiles(const Manifest& manifest, Problems& problems) {
  for (const FontSpec& f : manifest.fonts) {
    if (!f.face.empty() && !FileExists(manifest, f.face))
      problems.Add(f.file, f.name, "face \"" + f.face + "\" not found");
  }
  for (const ShaderSpec& s : manifest.shaders) {
    for (const std::string* source : {&s.vertex, &s.fragment}) {
      if (!source->empty() && !FileExists(manifest, *source)) {
        problems.Add(s.file, s.name, "source \"" + *source + "\" not found");
      }
    }
  }
  // This path is an output, so only its form is checked and not whether a file is there.
  const std::string& video = manifest.project.bootVideo;
  if (!video.empty() && !SafeRelativePath(video)) {
    problems.Add("project.json", "boot_video",
                 "\"" + video + "\" must be a relative path of plain names, no \"..\"");
  }
}

// The digits of an id ("CA017" -> 17); -1 when the id is not prefix + 3 digits.
int64_t IdNumber(const std::string& id, const std::string& prefix) {
  // The exact length is tested first, so the loop below sees three characters. With prefix "CA",
  // "CA017" passes and "CA17" gives -1.
  if (id.size() != prefix.size() + 3 || id.compare(0, prefix.size(), prefix) != 0) return -1;
  int64_t n = 0;
  for (size_t i = prefix.size(); i < id.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(id[i]))) return -1;
    // For "017" n goes 0, 1, 17, so leading zeros do no harm.
    n = n * 10 + (id[i] - '0');
  }
  return n;
}

// The string first cells of a table's rows, whatever kind the first column has; links are looked
// up among them.
struct TableIds {
  std::set<std::string> ids;
};

// Whether the row runs a function whose key the column lists in required_by:
// a function that reads the column's attribute.
bool RequiredByRow(const ContentTable& table, const ColumnSpec& column, const JsonValue& row) {
  // Stops at the shorter of the two lists, so a row of the wrong width is not read past its end.
  for (size_t c = 0; c < table.columns.size() && c < row.items.size(); ++c) {
    const JsonValue& cell = row.items[c];
    if (table.columns[c].kind != "function" || cell.kind != JsonValue::Kind::String) continue;
    if (std::find(column.requiredBy.begin(), column.requiredBy.end(), cell.text) != column.requiredBy.end())
      return true;
  }
  return false;
}

// Checks one cell by its column's kind. The row number is what an id's digits must match, and
// required tells whether an attribute or link may be left empty. A kind that no branch names
// reaches the last one and is checked only for being a string.
void CheckCell(const ContentTable& table, const ColumnSpec& column, const JsonValue& cell,
               const std::string& entry, size_t row, bool required,
               const std::map<std::string, TableIds>& ids, const std::set<std::string>& texts,
               const AssignedManifest& assigned, Problems& problems) {
  const auto fail = [&](const std::string& what) {
    problems.Add(table.file, entry, "\"" + column.title + "\" " + what);
  };
  const std::string& kind = column.kind;
  if (kind == "any") return;
  if (kind == "id") {
    // The digits must equal the row's position, counted from 0: with prefix "CA" row 17 needs
    // "CA017". An id of another form gives -1, which no position equals. Moving a row therefore
    // means renumbering it and the rows after it.
    if (cell.kind != JsonValue::Kind::String || IdNumber(cell.text, table.idPrefix) != int64_t(row)) {
      char expected[16];
      std::snprintf(expected, sizeof expected, "%03zu", row % 1000);
      fail("must be the id " + table.idPrefix + expected + " (its digits are the row's position)");
    }
  } else if (kind == "real" || kind == "enum") {
    if (!cell.IsNumber()) return fail("must be a number");
    // An enumMax of -1 leaves only the test for a number. With enumMax 3 the value 3 passes, while
    // 4, -1 and 2.5 are reported.
    if (kind == "enum" && column.enumMax >= 0 &&
        (cell.kind != JsonValue::Kind::Int || cell.integer < 0 || cell.integer > column.enumMax)) {
      fail("must be a value 0.." + std::to_string(column.enumMax));
    }
  } else if (kind == "signed") {
    // Compared as doubles, so 1.0 is as good as 1.
    if (!cell.IsNumber() || (cell.AsDouble() != 1 && cell.AsDouble() != -1)) fail("must be 1 or -1");
  } else if (kind == "attribute") {
    if (cell.kind != JsonValue::Kind::String) return fail("must be a string");
    // An empty cell is a fault only when a function in the same row reads the attribute; otherwise
    // it passes both this test and the next.
    if (cell.text.empty() && required) return fail("must name an attribute: the row's functions read it");
    if (!cell.text.empty() && !IsAttributeText(cell.text))
      fail("\"" + cell.text + "\" is not a text of the attribute kind");
  } else if (kind == "bool") {
    if (cell.kind != JsonValue::Kind::Bool) fail("must be true or false");
  } else if (kind == "strings" || kind == "reals") {
    if (cell.kind != JsonValue::Kind::Array) return fail("must be a list");
    for (const JsonValue& item : cell.items) {
      // The first wrong item ends the check, so a list gives at most one message. An empty list
      // passes.
      if (kind == "strings" ? item.kind != JsonValue::Kind::String : !item.IsNumber()) {
        return fail(kind == "strings" ? "must list strings" : "must list numbers");
      }
    }
  } else {
    if (cell.kind != JsonValue::Kind::String) return fail("must be a string");
    const std::string& text = cell.text;
    if (kind == "text" && !text.empty() && !texts.count(text))
      fail("text id \"" + text + "\" is not in the strings table");
    // Needs an empty cell, while the link test below needs a filled one, so a cell never gets both
    // messages.
    if (kind == "link" && text.empty() && required)
      fail("must name a row of " + column.table + ": the row's functions read it");
    if (kind == "link" && !text.empty()) {
      // A missing table and a missing row get different messages, since they are mended in
      // different files.
      const auto target = ids.find(column.table);
      if (target == ids.end())
        fail("links to the table " + column.table + ", which does not exist");
      else if (!target->second.ids.count(text))
        fail("\"" + text + "\" is not an id of " + column.table);
    }
    // Unlike the other kinds here an empty cell gets no exemption: it passes only when the
    // column's keys include the empty string.
    if (kind == "function" && std::find(column.keys.begin(), column.keys.end(), text) == column.keys.end()) {
      fail("\"" + text + "\" is not one of the function keys the code knows");
    }
    if (kind == "sprite" && !text.empty() && !Complete(BattleSpriteSet(assigned.spriteTable, text))) {
      fail("sprite \"" + text + "\" does not resolve to its 1k and 2k (and day/night) variants");
    }
    if (kind == "sprite-day" && !text.empty()) {
      // Shown through the day entry of its battle set: a name with a day
      // variant beside it (spr_x_noite beside spr_x_dia) would show the other.
      const std::array<int64_t, 4> set = BattleSpriteSet(assigned.spriteTable, text);
      const std::array<int64_t, 2> own = TextureSizePair(assigned.spriteTable, text);
      // The set's first two entries must be the very indices the name itself gives for 1k and 2k.
      // Completeness comes first because a name that resolves to nothing could have equal entries
      // on both sides.
      if (!Complete(own) || set[0] != own[0] || set[1] != own[1])
        fail("sprite \"" + text +
             "\" must be the day entry of its own battle set (the code shows that entry)");
    }
    // Find must match the text as it stands, so a base name that is good enough for the kind
    // "sprite" can fail here.
    if (kind == "sprite-exact" && !text.empty() &&
        (assigned.spriteTable.Find(text) < 0 || !Complete(BattleSpriteSet(assigned.spriteTable, text)))) {
      fail("sprite \"" + text + "\" must name a sprite asset exactly, one whose variants all exist");
    }
  }
}

// The column of that title, -1 when the table has none.
int ColumnIndex(const ContentTable& table, const std::string& title) {
  // When two columns share a title the first one is taken.
  for (size_t c = 0; c < table.columns.size(); ++c)
    if (table.columns[c].title == title) return int(c);
  return -1;
}

// A link column's linked_by_kind rule over every row of its table.
void CheckLinkedByKind(const Manifest& manifest, const ContentTable& table, size_t column,
                       Problems& problems) {
  const ColumnSpec& spec = table.columns[column];
  const auto target = std::find_if(manifest.content.begin(), manifest.content.end(),
                                   [&](const ContentTable& t) { return t.name == spec.table; });
  const int kindAt = ColumnIndex(table, spec.kindColumn);
  // A missing target table also gives -1, so the return below keeps target from being read when it
  // is the end of the list.
  const int linkedAt = target != manifest.content.end() ? ColumnIndex(*target, spec.linkedColumn) : -1;
  if (kindAt < 0 || linkedAt < 0) {
    problems.Add(
        table.file, spec.title,
        "linked_by_kind: \"" + (kindAt < 0 ? spec.kindColumn : spec.linkedColumn) + "\" names no column");
    return;
  }
  // Maps a target row's id to its linked cell. The pointers lead into the manifest, which does not
  // change during the checks. Rows too short to hold the linked cell are left out, and the same
  // width test guarantees that the first cell exists.
  std::map<std::string, const JsonValue*> linked;
  for (const JsonValue& row : target->rows)
    if (row.items.size() > size_t(linkedAt) && row.items[0].kind == JsonValue::Kind::String)
      linked[row.items[0].text] = &row.items[linkedAt];
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const JsonValue& row = table.rows[r];
    // The width is compared first, which keeps the kind and link positions inside the row. A row
    // of the wrong width has been reported before this runs.
    if (row.items.size() != table.columns.size() || !row.items[kindAt].IsNumber()) continue;
    const double kind = row.items[kindAt].AsDouble();
    for (const auto& [ofKind, value] : spec.linkedByKind) {
      // With the pair (3, 1) a row of kind 3 must link a row whose linked column holds 1; if that
      // holds 2 the row is reported. A row of kind 4 matches no pair and may link anything. When
      // several pairs have the same first number, the row is tested against each of them.
      if (kind != double(ofKind)) continue;
      const std::string entry = "rows[" + std::to_string(r) + "]";
      const JsonValue& link = row.items[column];
      // A cell that is no string is looked up as an empty id, so it is normally reported as
      // linking no row.
      const std::string id = link.kind == JsonValue::Kind::String ? link.text : "";
      const auto found = linked.find(id);
      const std::string need = "a row with \"" + spec.kindColumn + "\" " + std::to_string(ofKind) + " needs ";
      if (found == linked.end()) {
        problems.Add(table.file, entry, "\"" + spec.title + "\": " + need + "a row of " + spec.table);
      } else if (!found->second->IsNumber() || found->second->AsDouble() != double(value)) {
        problems.Add(table.file, entry,
                     "\"" + spec.title + "\" \"" + id + "\": " + need + "\"" + spec.linkedColumn + "\" " +
                         std::to_string(value) + " there");
      }
    }
  }
}

// A real column's sign_by_kind rule over every row of its table.
void CheckSignByKind(const ContentTable& table, size_t column, Problems& problems) {
  const ColumnSpec& spec = table.columns[column];
  // The column that decides the sign is found by title once, before the rows are walked.
  const int kindAt = ColumnIndex(table, spec.kindColumn);
  if (kindAt < 0) {
    problems.Add(table.file, spec.title, "sign_by_kind: \"" + spec.kindColumn + "\" names no column");
    return;
  }
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const JsonValue& row = table.rows[r];
    // A row of the wrong width or a cell that is no number is reported
    // by the cell checks already.
    if (row.items.size() != table.columns.size() || !row.items[kindAt].IsNumber() ||
        !row.items[column].IsNumber())
      continue;
    const double kind = row.items[kindAt].AsDouble();
    // A kind that is not listed needs a value above 0, so a new kind counts as positive until it
    // is added to negativeKinds.
    const bool negative = std::any_of(spec.negativeKinds.begin(), spec.negativeKinds.end(),
                                      [kind](int64_t k) { return kind == double(k); });
    const double value = row.items[column].AsDouble();
    // Zero fails on both sides. With negativeKinds {2}, kind 2 with -5 and kind 1 with 5 pass,
    // while kind 2 with 5 and kind 1 with 0 are reported.
    if (negative ? value < 0 : value > 0) continue;
    // The message names the row by its id where the first column holds ids; otherwise the row
    // number in the entry has to do.
    const bool named = table.columns[0].kind == "id" && row.items[0].kind == JsonValue::Kind::String;
    const std::string owner = named ? row.items[0].text : "the row";
    problems.Add(table.file, "rows[" + std::to_string(r) + "]",
                 "\"" + spec.title + "\" of " + owner + " is " + WriteJson(row.items[column], 0) +
                     "; a row with \"" + spec.kindColumn + "\" " + WriteJson(row.items[kindAt], 0) +
                     " needs it " + (negative ? "below 0" : "above 0"));
  }
}

// The id's words in lower case ("BT_GO" reads "bt go"), and, with
// `trimmed` and at least four words, the same without its first word, its
// last or both ("BENZEDEIRA_MAIS_OURO_TITULO" also reads "mais ouro"): what
// a text made up from its id would say.
std::set<std::string> IdWords(const std::string& id, bool trimmed) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= id.size()) {
    const size_t end = std::min(id.find('_', start), id.size());
    // Empty words are dropped, so doubled or outer underscores do not matter: "A__B" reads "a b".
    if (end > start) words.push_back(Lower(id.substr(start, end - start)));
    start = end + 1;
  }
  const auto join = [&](size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) text += (text.empty() ? "" : " ") + words[i];
    return text;
  };
  std::set<std::string> forms = {join(0, words.size())};
  // From four words on, cutting both ends still leaves at least two. "BENZEDEIRA_MAIS_OURO_TITULO"
  // gives four forms: the whole, "mais ouro titulo", "benzedeira mais ouro" and "mais ouro".
  // Shorter ids keep only the whole form, since a single remaining word could well be a proper
  // text.
  if (trimmed && words.size() >= 4) {
    forms.insert(join(1, words.size()));
    forms.insert(join(0, words.size() - 1));
    forms.insert(join(1, words.size() - 1));
  }
  return forms;
}

// The English and Portuguese texts are the ones players read first: a text
// that only repeats its id's words was never written. The ids are
// Portuguese, so a Portuguese text may well be some of the id's words
// ("Mais ouro" for BENZEDEIRA_MAIS_OURO_TITULO), but an English one may not.
void CheckTextsAreWritten(const StringsTable& strings, Problems& problems) {
  for (const char* language : {"EN", "PT"}) {
    const auto at = std::find(strings.languages.begin(), strings.languages.end(), language);
    // A table without this language is passed over.
    if (at == strings.languages.end()) continue;
    // Rows begin with the id, so the texts sit one place after their language: with languages
    // {"PT", "EN"}, EN is at 1 and its texts are in cell 2.
    const size_t column = size_t(at - strings.languages.begin()) + 1;
    const bool english = std::string(language) == "EN";
    for (const auto& row : strings.rows) {
      // The whole text must equal one of the forms, ignoring case. For the id BT_GO the text "Bt
      // go" is reported and "Go!" is not. The size test comes first because a row may be too short
      // to have this language.
      if (column >= row.size() || IdWords(row[0], english).count(Lower(row[column])) == 0) continue;
      problems.Add(strings.file, "text " + row[0],
                   std::string("the ") + language + " text only repeats the id's words; write the text");
    }
  }
}

void CheckContent(const Manifest& manifest, const AssignedManifest& assigned, Problems& problems) {
  // Gathered over all tables before any cell is checked, since links may point forward or into
  // their own table. A table without rows still gets an entry, so a link to it is reported as an
  // unknown id and not as a missing table.
  std::map<std::string, TableIds> ids;
  for (const ContentTable& t : manifest.content) {
    TableIds& entry = ids[t.name];
    for (const JsonValue& row : t.rows) {
      if (!row.items.empty() && row.items[0].kind == JsonValue::Kind::String)
        entry.ids.insert(row.items[0].text);
    }
  }
  std::set<std::string> texts;
  for (const auto& row : manifest.strings.rows) {
    // Reads the first cell without a test, so the rows of the strings table must hold at least
    // their id.
    if (!texts.insert(row[0]).second) problems.Add(manifest.strings.file, row[0], "text id listed twice");
  }
  CheckTextsAreWritten(manifest.strings, problems);
  std::set<std::string> names;
  for (const ContentTable& t : manifest.content) {
    if (!names.insert(t.name).second) problems.Add(t.file, t.name, "a second table of that name");
    if (!SafeFileName(t.name))
      problems.Add(t.file, t.name, "a table name must be letters, digits and underscores");
    // A table of free layout has no columns to check against, but its ids were gathered above and
    // can be linked to.
    if (t.columns.empty()) continue;
    for (size_t r = 0; r < t.rows.size(); ++r) {
      const JsonValue& row = t.rows[r];
      const std::string entry = "rows[" + std::to_string(r) + "]";
      if (row.items.size() != t.columns.size()) {
        problems.Add(t.file, entry,
                     "has " + std::to_string(row.items.size()) + " cells; the table has " +
                         std::to_string(t.columns.size()) + " columns");
        // Cells of such a row cannot be matched to columns, so it gets this one message instead of
        // a string of misleading ones.
        continue;
      }
      for (size_t c = 0; c < t.columns.size(); ++c) {
        // Most columns carry no requiredBy list, and testing that first saves a walk over the
        // row's function cells.
        const bool required = !t.columns[c].requiredBy.empty() && RequiredByRow(t, t.columns[c], row);
        CheckCell(t, t.columns[c], row.items[c], entry, r, required, ids, texts, assigned, problems);
      }
    }
    // These rules cover the whole table at once and skip rows they cannot read, relying on the
    // loop above to have reported them.
    for (size_t c = 0; c < t.columns.size(); ++c) {
      if (!t.columns[c].linkedByKind.empty()) CheckLinkedByKind(manifest, t, c, problems);
      if (t.columns[c].signByKind) CheckSignByKind(t, c, problems);
    }
  }
}

}  // namespace

// No check reads what another one found, so their order decides only the order of the reports.
void CheckManifest(const Manifest& manifest, const AssignedManifest& assigned, Problems& problems) {
  CheckObjects(manifest, assigned, problems);
  CheckSprites(manifest, assigned, problems);
  CheckRooms(manifest, assigned, problems);
  CheckFiles(manifest, problems);
  CheckContent(manifest, assigned, problems);
}

}  // namespace manifest
