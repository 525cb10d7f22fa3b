#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/gamemanifest/JsonValue.h"

namespace manifest {

// What the readable manifest under game/data/ says, one struct per entry
// kind, before indices are assigned. Every entry remembers its file so later
// checks report where to mend it. `index` is -1 where the entry leaves its
// index to the builder.

struct TextureGroupSpec {
  std::string name;
  bool dynamic = false;
  // "1k" or "2k" for a group that holds one texture size's art (the game
  // loads only the groups of the size it runs at); "" for any art.
  std::string size;
};

struct ProjectSpec {
  std::string name;
  std::string displayName;
  int width = 1920;
  int height = 1080;
  std::vector<std::string> roomOrder;           // room names; the first is where the game starts
  std::vector<std::string> globalScriptsFirst;  // run before every other global script
  std::vector<TextureGroupSpec> textureGroups;
  std::vector<std::string> audioGroups;
  std::string bootVideo;  // bundle path of the boot video ("" none)
  // The placeholder clip written there: a still colour, no sound.
  int bootVideoWidth = 320;
  int bootVideoHeight = 180;
  int bootVideoSeconds = 1;
  uint32_t bootVideoColour = 0;
};

// How a placeholder sprite is drawn. Sizes are those of the 2k variant; the
// 1k variant is half as large (rounded up).
// A rectangle of an art's pixels from its top-left corner: columns left to
// right - 1, rows top to bottom - 1.
struct ArtBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ArtBox&) const = default;
};

struct ArtSpec {
  std::string shape = "rectangle";  // rectangle, rounded-rect, ellipse, frame, silhouette
  int width = 64;
  int height = 64;
  uint32_t colour = 0x808080;
  uint32_t nightColour = 0;  // for period variants; 0: a darker colour
  int border = 0;            // frame thickness (2k pixels)
  std::string label;         // drawn on every frame; empty: the asset name
  // "frame_box": each frame draws only inside a box that moves linearly from
  // firstBox on frame 0 to lastBox on the last (2k pixels), transparent
  // outside.
  bool boxed = false;
  ArtBox firstBox, lastBox;
  // One colour per frame, in place of `colour`, for a sprite whose frames
  // the code picks by meaning; such frames carry no progress bar. Empty: all
  // frames in `colour`.
  std::vector<uint32_t> frameColours;
};

struct SpriteEntry {
  std::string file;
  std::string name;                  // base name (before the period and size suffixes)
  std::vector<int64_t> indices;      // pinned: one per expanded asset, in expansion order
  std::vector<std::string> sizes;    // {"1k","2k"} (default) or {} for one plain asset
  std::vector<std::string> periods;  // {} or {"dia","noite"}
  ArtSpec art;
  std::string origin = "centre";  // centre, top-left, bottom-centre, or "x,y" in 2k pixels
  int originX = 0;                // resolved for "x,y"
  int originY = 0;
  int frames = 1;
  std::string textureGroup = "default";  // "{size}" is replaced by the variant's size
};

struct ObjectEntry {
  std::string file;
  std::string name;
  int64_t index = -1;
  std::string parent;
  std::string sprite;  // a sprite asset name (with its suffixes), "" none
  std::string mask;
  bool persistent = false;
  bool visible = true;
  bool solid = false;
  int depth = 0;
  std::vector<std::string> events;  // asserted event names, e.g. "Create_0"
};

struct SpriteElementSpec {
  std::string sprite;
  int x = 0;
  int y = 0;
};

struct LayerSpec {
  std::string name;
  int depth = 0;
  std::string kind = "instances";  // instances, assets, background, effect
  uint32_t colour = 0;
  std::string background;  // background sprite ("" a plain colour)
  JsonValue fx;            // filter kind and parameters, kept as written
  std::vector<SpriteElementSpec> sprites;
};

struct InstanceSpec {
  std::string object;
  std::string layer;
  int x = 0;
  int y = 0;
  std::string precreate;  // compiled function run before Create ("" none)
};

struct ViewSpec {
  bool enabled = true;
  int view[4] = {0, 0, 2560, 1440};
  int port[4] = {0, 0, 1920, 1080};
};

struct RoomSpec {
  std::string file;
  std::string name;
  int64_t index = -1;
  int width = 2560;
  int height = 1440;
  bool persistent = false;
  uint32_t colour = 0;
  std::vector<ViewSpec> views;
  std::vector<LayerSpec> layers;
  std::vector<InstanceSpec> instances;
};

struct FontSpec {
  std::string file;
  std::string name;
  int64_t index = -1;
  std::string face;  // font file, relative to the manifest or absolute
  int size = 32;
  bool bold = false;
  std::vector<std::pair<int, int>> ranges;  // inclusive code point ranges
};

struct CurveChannelSpec {
  std::string name;
  std::string type = "linear";  // linear, catmull-rom
  std::vector<std::pair<double, double>> points;
};

struct CurveSpec {
  std::string file;
  std::string name;
  int64_t index = -1;
  std::vector<CurveChannelSpec> channels;
};

struct PathPointSpec {
  double x = 0, y = 0, speed = 100;
};

struct PathSpec {
  std::string file;
  std::string name;
  int64_t index = -1;
  bool closed = false;
  bool smooth = false;
  int precision = 4;
  std::vector<PathPointSpec> points;
};

struct ShaderSpec {
  std::string file;
  std::string name;
  int64_t index = -1;
  std::string vertex;  // source file, relative to the manifest
  std::string fragment;
  std::vector<std::string> samplers;
  std::vector<std::pair<std::string, std::string>> uniforms;  // name, GLSL type
  // A filter's parameters at which its kernel leaves every pixel as it was:
  // name, one number per element.
  std::vector<std::pair<std::string, std::vector<double>>> identity;
};

struct SoundSpec {
  std::string file;
  std::string name;
  int64_t index = -1;
  int lengthMs = 100;
  // A sine of that frequency and peak (0 to 1); 0 Hz is silence.
  int toneHz = 0;
  double amplitude = 0;
  std::string group;
};

// One column of a content table: its title and what its cells hold.
struct ColumnSpec {
  std::string title;
  // id, string, text (a localisation id), real, bool, enum, sprite (a sprite
  // base name), sprite-exact (a sprite asset name), link (an id of `table`),
  // function (one of `keys`), strings, reals, any (unchecked), signed (1 or
  // -1), attribute (a text of the attribute kind, or empty), sprite-day (a
  // sprite name whose battle set's day entry is that sprite itself)
  std::string kind = "string";
  std::string table;
  std::vector<std::string> keys;
  int64_t enumMax = -1;  // enum: values 0..enumMax (-1 unchecked)
  // attribute: a row whose function cells hold one of these may not leave
  // the cell empty (the function reads the attribute).
  std::vector<std::string> requiredBy;
  // link: a row whose `kindColumn` holds the first number of a pair must
  // link a row whose `linkedColumn` holds the second (a card of kind 3 links
  // a modifier of type 1). Empty: no such rule.
  std::string kindColumn;
  std::string linkedColumn;
  std::vector<std::pair<int64_t, int64_t>> linkedByKind;
  // real: when true, a row whose `kindColumn` holds one of `negativeKinds`
  // must hold a number below 0, every other row one above 0 (a bad card
  // lowers the price of its play, every other card raises it).
  bool signByKind = false;
  std::vector<int64_t> negativeKinds;
};

struct ContentTable {
  std::string file;
  std::string name;                 // file name without extension, e.g. "CARTAS"
  std::string idPrefix;             // "CA"; empty when the table has no ids
  std::vector<ColumnSpec> columns;  // empty: rows of a free layout
  std::vector<JsonValue> rows;
};

struct StringsTable {
  std::string file;
  std::vector<std::string> languages;          // column titles after "ID"
  std::vector<std::vector<std::string>> rows;  // id, then one text per language
};

// What the game's code demands of its data, checked on every build.
struct Demands {
  std::string file;
  std::map<int64_t, std::string> objects;  // index -> name ("" any name)
  std::map<int64_t, std::string> rooms;
  std::vector<int64_t> sprites;                          // indices that must hold a sprite
  std::vector<std::pair<int64_t, int64_t>> spritePairs;  // [1k, 2k] of one base name
  std::vector<int64_t> textureSizeSprites;               // passed to the texture-size lookup by index
  std::vector<std::string> spriteNames;                  // looked up by base name, 1k and 2k
  std::vector<std::string> battleSpriteNames;            // looked up with the day/night rule
  std::vector<std::pair<std::string, int>> minFrames;
  std::vector<std::vector<std::string>> consecutiveSprites;
  // A sprite the code draws by its origin and tints, so its art's colour matters.
  struct SpriteArt {
    int64_t index = -1;
    std::string name;              // when index is -1: the sprite of that name
    int originX = 0, originY = 0;  // in the sprite's own pixels
    uint32_t colour = 0;
    bool tinted = true;         // the code tints it: its art must have `colour`
    int width = 0, height = 0;  // 0: any size; else the code lays copies out by it
    // The code's masks follow the drawn box from frame 0 to the last frame:
    // the art must draw only inside these (in the sprite's own pixels).
    bool boxed = false;
    ArtBox firstBox, lastBox;
  };
  std::vector<SpriteArt> spriteArt;
  std::vector<std::string> objectNames;                       // objects the code names, wherever they sit
  std::vector<std::pair<std::string, std::string>> descends;  // child, ancestor
  std::vector<std::string> persistent;
  std::map<std::string, std::vector<std::string>> roomLayers;
  std::map<std::string, std::vector<std::string>> roomInstances;
  struct CreationOrder {
    std::string room, first, then;
  };
  std::vector<CreationOrder> creationOrder;  // first must be created before then
  std::vector<CreationOrder> drawnOver;      // first must be drawn before (under) then
  std::vector<std::string> notAssets;
  std::vector<int64_t> fonts, curves, paths, shaders, sounds;
  std::vector<std::string> textureGroups;
  std::map<std::string, std::vector<std::string>> contentIds;
  std::map<std::string, int64_t> contentRows;  // table -> rows it must have at least
  // A row of `table` must hold every value of `cells` in its column; rows
  // at the positions of `exceptRows` do not count (the code passes them over).
  struct ContentRowWith {
    std::string table;
    std::vector<std::pair<int64_t, JsonValue>> cells;
    std::vector<int64_t> exceptRows;
  };
  std::vector<ContentRowWith> contentRowsWith;
  // A number the code needs at least: the cell at `column` of the row (by
  // its id in column 0, or by position when `rowId` is empty), or element
  // `element` of that cell when it is an array (-1: the cell itself).
  struct ContentCellAtLeast {
    std::string table;
    std::string rowId;
    int64_t rowIndex = -1;
    int64_t column = 0;
    int64_t element = -1;
    double atLeast = 0;
  };
  std::vector<ContentCellAtLeast> contentCellsAtLeast;
  std::vector<std::string> strings;
};

struct Manifest {
  std::string root;  // folder the manifest was read from
  ProjectSpec project;
  std::vector<ObjectEntry> objects;
  std::vector<SpriteEntry> sprites;
  std::vector<RoomSpec> rooms;
  std::vector<FontSpec> fonts;
  std::vector<CurveSpec> curves;
  std::vector<PathSpec> paths;
  std::vector<ShaderSpec> shaders;
  std::vector<SoundSpec> sounds;
  std::vector<ContentTable> content;
  StringsTable strings;
  Demands demands;
};

}  // namespace manifest
