/*
 * Reads the manifest's asset lists (objects, sprites, fonts, curves, paths, shaders and sounds)
 * into the matching vectors of Manifest. Each public function passes ForEachEntry a callback that
 * fills one spec from one JSON entry and appends it; objects and sprites may append several, one
 * per name of a range. Faults are reported through the EntryReader and reading goes on, so an
 * entry with a bad member is usually still appended. References such as parent or sprite are
 * stored as names and not looked up here.
 */
#include "tools/gamemanifest/ReadAssets.h"

#include <algorithm>
#include <cstdlib>

#include "tools/gamemanifest/ListReader.h"
#include "tools/gamemanifest/NameRange.h"

namespace manifest {

namespace {

// ReadArt spells these names out again in its error message, so a new shape has to be added in
// both places.
const char* const kShapes[] = {"rectangle", "rounded-rect", "ellipse", "frame", "silhouette"};
const char* const kSizes[] = {"1k", "2k"};
const char* const kPeriods[] = {"dia", "noite"};
constexpr int kMaxArtSide = 4096;
constexpr int kMaxFrames = 256;

// N is deduced from the array, so a list can grow without a separate count. The comparison is
// exact, including case.
template <size_t N>
bool OneOf(const std::string& text, const char* const (&choices)[N]) {
  for (const char* c : choices) {
    if (text == c) return true;
  }
  return false;
}

// The names of an entry ("{a..b}" expanded) and the number text of each.
bool EntryNames(EntryReader& entry, std::vector<std::string>& names, std::vector<std::string>& numbers) {
  // False means the entry has no usable name, and the callers then drop it whole. On success names
  // and numbers have equal length, with at least one element.
  const std::string pattern = entry.RequiredString("name");
  if (pattern.empty()) return false;
  std::string error;
  if (!ExpandNameRange(pattern, names, error, &numbers)) {
    entry.Fail(error);
    return false;
  }
  entry.SetEntry(pattern);
  return true;
}

// "index" pins the first name; the names of a range follow consecutively.
int64_t FirstIndex(EntryReader& entry) { return entry.Int("index", -1, 0, kMaxAssetIndex); }

// The members every single-name asset entry starts with.
template <typename Spec>
Spec NamedEntry(EntryReader& entry, const std::string& file) {
  // Braces are not expanded here, so these assets take one name per entry. Unlike EntryNames, an
  // empty name does not stop the rest of the entry from being read. Spec needs the members file,
  // name and index.
  Spec spec;
  spec.file = file;
  spec.name = entry.RequiredString("name");
  entry.SetEntry(spec.name);
  spec.index = FirstIndex(entry);
  return spec;
}

// One [left, top, right, bottom] box inside the art.
bool ReadBox(EntryReader& reader, const char* key, const ArtSpec& art, ArtBox& box) {
  const std::vector<int64_t> edges = reader.Ints(key, 0, kMaxArtSide);
  if (edges.size() == 4) box = {int(edges[0]), int(edges[1]), int(edges[2]), int(edges[3])};
  // The size test comes first, so box is compared only after four edges were stored. Right and
  // bottom may equal the art's size: with a width of 64, right = 64 passes and 65 fails. A box
  // that fails may still have been written, which is why callers must heed the result.
  if (edges.size() != 4 || box.left >= box.right || box.top >= box.bottom || box.right > art.width ||
      box.bottom > art.height) {
    reader.Fail(std::string("\"") + key +
                "\" must be [left, top, right, bottom] inside the art, left < right and top < bottom");
    return false;
  }
  return true;
}

// "frame_box": {"first": box, "last": box}, the drawn box of frame 0 and of
// the last frame.
void ReadFrameBox(EntryReader& reader, ArtSpec& art) {
  const JsonValue* spec = reader.Object("frame_box");
  if (spec == nullptr) return;
  EntryReader boxes = reader.Nested(*spec, "frame_box");
  // Each result gets its own variable so that "last" is checked even when "first" is bad; joining
  // the calls with && would hide the second fault.
  const bool first = ReadBox(boxes, "first", art, art.firstBox);
  const bool last = ReadBox(boxes, "last", art, art.lastBox);
  // Set only when both boxes hold, so firstBox and lastBox are to be used only while this is true.
  art.boxed = first && last;
  boxes.SkipNote();
  boxes.Finish();
}

void ReadArt(EntryReader& entry, ArtSpec& art) {
  const JsonValue* spec = entry.Object("art");
  if (spec == nullptr) {
    // Reports only when the key is absent; a present "art" that did not yield an object gets no
    // second message here.
    if (!entry.Has("art")) entry.Fail("\"art\" is missing: a placeholder sprite says how it is drawn");
    return;
  }
  EntryReader reader = entry.Nested(*spec, "art");
  // The values already in art serve as the fallbacks here and below, so the defaults are those
  // ArtSpec starts with.
  art.shape = reader.String("shape", art.shape);
  if (!OneOf(art.shape, kShapes)) {
    reader.Fail("\"shape\" must be rectangle, rounded-rect, ellipse, frame or silhouette, found \"" +
                art.shape + "\"");
  }
  // Must be read before ReadFrameBox, which measures the boxes against art.width and art.height.
  // If the size is bad, they are measured against the values art came with.
  const std::vector<int64_t> size = reader.Ints("size", 1, kMaxArtSide);
  if (size.size() == 2) {
    art.width = int(size[0]);
    art.height = int(size[1]);
  } else {
    reader.Fail("\"size\" must be [width, height] of the 2k variant, each 1.." + std::to_string(kMaxArtSide));
  }
  art.colour = reader.Colour("colour", art.colour);
  art.nightColour = reader.Colour("night_colour", art.nightColour);
  art.border = int(reader.Int("border", art.border, 0, kMaxArtSide / 2));
  art.label = reader.String("label", art.label);
  ReadFrameBox(reader, art);
  // Only colours given in the file may remain, because ReadSprites compares their count with the
  // number of frames.
  art.frameColours.clear();
  for (const std::string& text : reader.Strings("frame_colours")) {
    uint32_t colour = 0;
    if (!ParseColour(text, colour))
      reader.Fail("\"frame_colours\" holds \"" + text + "\", not a #rrggbb colour");
    // A bad colour still takes its place in the list. With three listed and one unreadable the
    // count stays 3, so the check against "frames" does not add a second, misleading problem.
    art.frameColours.push_back(colour);
  }
  reader.SkipNote();
  reader.Finish();
}

void ReadOrigin(EntryReader& entry, SpriteEntry& sprite) {
  // The member may be a word or a pair of integers, so it is fetched untyped and its kind is
  // tested below. Without it the sprite keeps the origin it started with.
  const JsonValue* origin = entry.Member("origin");
  if (origin == nullptr) return;
  if (origin->kind == JsonValue::Kind::String) {
    sprite.origin = origin->text;
    if (sprite.origin != "centre" && sprite.origin != "top-left" && sprite.origin != "bottom-centre") {
      entry.Fail("\"origin\" must be centre, top-left, bottom-centre or [x, y], found \"" + sprite.origin +
                 "\"");
      // Puts back a known word, so the rejected text does not travel on with the sprite.
      sprite.origin = "centre";
    }
    return;
  }
  // The kind and length tests must precede the item accesses, since the array may be empty or hold
  // other types. Each coordinate may run from -4096 to 4096, so a point outside the art is
  // allowed.
  if (origin->kind == JsonValue::Kind::Array && origin->items.size() == 2 &&
      origin->items[0].kind == JsonValue::Kind::Int && origin->items[1].kind == JsonValue::Kind::Int &&
      std::abs(origin->items[0].integer) <= kMaxArtSide &&
      std::abs(origin->items[1].integer) <= kMaxArtSide) {
    // Marks originX and originY as the values in force. The word cannot come from the file,
    // because the string branch above rejects it.
    sprite.origin = "xy";
    sprite.originX = int(origin->items[0].integer);
    sprite.originY = int(origin->items[1].integer);
    return;
  }
  entry.Fail("\"origin\" must be centre, top-left, bottom-centre or [x, y] in 2k pixels");
}

template <size_t N>
std::vector<std::string> Choices(EntryReader& entry, const char* key, const char* const (&choices)[N],
                                 std::vector<std::string> fallback) {
  // A missing key and an empty list differ: the first gives the fallback, the second an empty
  // result. For "sizes" that is the choice between the two default variants and none.
  if (!entry.Has(key)) {
    entry.Member(key);
    return fallback;
  }
  std::vector<std::string> values = entry.Strings(key);
  for (const std::string& v : values) {
    if (!OneOf(v, choices))
      entry.Fail(std::string("\"") + key + "\" holds the unknown variant \"" + v + "\"");
  }
  // Compares each pair once, so a value listed three times is reported three times. Repeated and
  // unknown values stay in the result and still count when ReadSprites works out the number of
  // variants.
  for (size_t i = 0; i < values.size(); ++i) {
    for (size_t j = i + 1; j < values.size(); ++j) {
      if (values[i] == values[j])
        entry.Fail(std::string("\"") + key + "\" names \"" + values[i] + "\" twice");
    }
  }
  return values;
}

}  // namespace

void ReadObjects(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  ForEachEntry(top, "objects", file, problems, [&](EntryReader& entry) {
    std::vector<std::string> names, numbers;
    if (!EntryNames(entry, names, numbers)) return;
    // Serves as a template: the shared members are filled once, and the loop at the end changes
    // only name and index before each copy is stored.
    ObjectEntry object;
    object.file = file;
    const int64_t first = FirstIndex(entry);
    object.parent = entry.OptionalName("parent");
    object.sprite = entry.OptionalName("sprite");
    object.mask = entry.OptionalName("mask");
    object.persistent = entry.Bool("persistent", false);
    object.visible = entry.Bool("visible", true);
    object.solid = entry.Bool("solid", false);
    object.depth = int(entry.Int("depth", 0, -1000000, 1000000));
    object.events = entry.Strings("events");
    entry.SkipNote();
    for (size_t i = 0; i < names.size(); ++i) {
      object.name = names[i];
      // With "index" 10, the names of {001..003} get 10, 11 and 12. Without a pin each of them
      // gets -1, so the offset must not be added then.
      object.index = first < 0 ? -1 : first + int64_t(i);
      manifest.objects.push_back(object);
    }
  });
}

void ReadSprites(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  ForEachEntry(top, "sprites", file, problems, [&](EntryReader& entry) {
    std::vector<std::string> names, numbers;
    if (!EntryNames(entry, names, numbers)) return;
    SpriteEntry sprite;
    sprite.file = file;
    sprite.sizes = Choices(entry, "sizes", kSizes, {"1k", "2k"});
    sprite.periods = Choices(entry, "periods", kPeriods, {});
    // The number of variants one name stands for: sizes times periods, where an empty list counts
    // as one. Two sizes with two periods give 4, the default sizes without periods give 2, and an
    // empty "sizes" without periods gives 1. The result is never zero.
    const size_t perEntry = sprite.sizes.empty()
                                ? std::max<size_t>(1, sprite.periods.size())
                                : sprite.sizes.size() * std::max<size_t>(1, sprite.periods.size());
    const int64_t first = FirstIndex(entry);
    const std::vector<int64_t> indices = entry.Ints("indices", 0, kMaxAssetIndex);
    // Has separates an absent list from an empty one. "indices": [] enters here and fails, since
    // perEntry is at least 1.
    if (entry.Has("indices")) {
      if (first >= 0) entry.Fail("give \"index\" or \"indices\", not both");
      if (names.size() != 1) entry.Fail("\"indices\" pins one entry; a range of names takes \"index\"");
      if (indices.size() != perEntry) {
        entry.Fail("\"indices\" must list one index per variant (" + std::to_string(perEntry) + ")");
      }
    }
    ReadArt(entry, sprite.art);
    ReadOrigin(entry, sprite);
    sprite.frames = int(entry.Int("frames", 1, 1, kMaxFrames));
    // No colours at all is fine; once some are given, their number must equal the frame count.
    if (!sprite.art.frameColours.empty() && int(sprite.art.frameColours.size()) != sprite.frames)
      entry.Fail("\"frame_colours\" must give one colour per frame (" + std::to_string(sprite.frames) + ")");
    sprite.textureGroup = entry.String("texture_group", "default");
    entry.SkipNote();
    // Copied because the loop overwrites sprite.art.label. Substituting into the previous result
    // would find no braces left, and every later name would carry the first number.
    const std::string label = sprite.art.label;
    for (size_t i = 0; i < names.size(); ++i) {
      sprite.name = names[i];
      sprite.art.label = SubstituteRange(label, numbers[i]);
      // The same sprite object is reused for each name, so the indices of the name before must go
      // first.
      sprite.indices.clear();
      if (first >= 0) {
        // Every name takes a block of perEntry consecutive indices. With first = 100 and two
        // variants, the first name gets 100 and 101, the second 102 and 103.
        for (size_t k = 0; k < perEntry; ++k) sprite.indices.push_back(first + int64_t(i * perEntry + k));
      } else if (indices.size() == perEntry && names.size() == 1) {
        sprite.indices = indices;
      }
      manifest.sprites.push_back(sprite);
    }
  });
}

void ReadFonts(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  ForEachEntry(top, "fonts", file, problems, [&](EntryReader& entry) {
    FontSpec font = NamedEntry<FontSpec>(entry, file);
    font.face = entry.RequiredString("face");
    font.size = int(entry.Int("size", 32, 4, 512));
    font.bold = entry.Bool("bold", false);
    if (const JsonValue* ranges = entry.Array("ranges")) {
      for (const JsonValue& r : ranges->items) {
        // The order matters: the length is tested before either item is touched, and the kinds
        // before the integers are compared. A pair with equal ends is valid and covers one code
        // point. A bad pair is dropped while the others are kept.
        if (r.kind != JsonValue::Kind::Array || r.items.size() != 2 ||
            r.items[0].kind != JsonValue::Kind::Int || r.items[1].kind != JsonValue::Kind::Int ||
            r.items[0].integer < 0 || r.items[1].integer < r.items[0].integer ||
            r.items[1].integer > 0x10FFFF) {
          entry.Fail("\"ranges\" must hold [first, last] code point pairs, first <= last <= 0x10FFFF");
          continue;
        }
        font.ranges.emplace_back(int(r.items[0].integer), int(r.items[1].integer));
      }
    }
    // Printable ASCII is the default. It also applies when every listed pair was rejected, so a
    // stored font has at least one range.
    if (font.ranges.empty()) font.ranges.emplace_back(32, 126);
    entry.SkipNote();
    manifest.fonts.push_back(font);
  });
}

void ReadCurves(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  ForEachEntry(top, "curves", file, problems, [&](EntryReader& entry) {
    CurveSpec curve = NamedEntry<CurveSpec>(entry, file);
    if (const JsonValue* channels = entry.Array("channels")) {
      for (size_t c = 0; c < channels->items.size(); ++c) {
        EntryReader reader = entry.Nested(channels->items[c], "channels[" + std::to_string(c) + "]");
        // Something other than an object cannot hold a channel, so it is passed over and the next
        // one is read.
        if (!reader.IsObject()) continue;
        CurveChannelSpec channel;
        // Default names count from 1 by position in the array: an unnamed third channel becomes
        // "curve3", even if the first two have names of their own or were skipped.
        channel.name = reader.String("name", "curve" + std::to_string(c + 1));
        channel.type = reader.String("type", "linear");
        if (channel.type != "linear" && channel.type != "catmull-rom") {
          // The channel is kept with the unknown type; only the problem count tells that it is not
          // usable.
          reader.Fail("\"type\" must be linear or catmull-rom, found \"" + channel.type + "\"");
        }
        if (const JsonValue* points = reader.Array("points")) {
          for (size_t p = 0; p < points->items.size(); ++p) {
            const JsonValue& point = points->items[p];
            if (point.kind != JsonValue::Kind::Array || point.items.size() != 2) {
              reader.Fail("\"points\"[" + std::to_string(p) + "] must be [x, y]");
              // Later points keep their own positions in messages, because p counts the JSON items
              // and not the points stored.
              continue;
            }
            const std::string where = "\"points\"[" + std::to_string(p) + "]";
            channel.points.emplace_back(NumberAt(point.items[0], reader, where),
                                        NumberAt(point.items[1], reader, where));
          }
        }
        reader.SkipNote();
        reader.Finish();
        curve.channels.push_back(channel);
      }
    }
    entry.SkipNote();
    manifest.curves.push_back(curve);
  });
}

void ReadPaths(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  ForEachEntry(top, "paths", file, problems, [&](EntryReader& entry) {
    PathSpec path = NamedEntry<PathSpec>(entry, file);
    path.closed = entry.Bool("closed", false);
    path.smooth = entry.Bool("smooth", false);
    path.precision = int(entry.Int("precision", 4, 1, 8));
    if (const JsonValue* points = entry.Array("points")) {
      for (size_t p = 0; p < points->items.size(); ++p) {
        const JsonValue& point = points->items[p];
        const std::string where = "\"points\"[" + std::to_string(p) + "]";
        // A path point carries three values, where a curve point has two. A point of another
        // length is left out, so the stored path can be shorter than the list in the file.
        if (point.kind != JsonValue::Kind::Array || point.items.size() != 3) {
          entry.Fail(where + " must be [x, y, speed]");
          continue;
        }
        path.points.push_back({NumberAt(point.items[0], entry, where), NumberAt(point.items[1], entry, where),
                               NumberAt(point.items[2], entry, where)});
      }
    }
    entry.SkipNote();
    manifest.paths.push_back(path);
  });
}

void ReadShaders(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  ForEachEntry(top, "shaders", file, problems, [&](EntryReader& entry) {
    ShaderSpec shader = NamedEntry<ShaderSpec>(entry, file);
    shader.vertex = entry.RequiredString("vertex");
    shader.fragment = entry.RequiredString("fragment");
    shader.samplers = entry.Strings("samplers");
    if (const JsonValue* uniforms = entry.Object("uniforms")) {
      for (const auto& [name, type] : uniforms->members) {
        // Only the kind is tested: any string is taken as the type, and whether GLSL knows it is
        // not checked here.
        if (type.kind != JsonValue::Kind::String) {
          entry.Fail("uniform \"" + name + "\" must name its GLSL type");
          continue;
        }
        shader.uniforms.emplace_back(name, type.text);
      }
    }
    if (const JsonValue* identity = entry.Object("identity")) {
      for (const auto& [name, value] : identity->members) {
        std::vector<double> numbers;
        // A single number and an array both end up as a list: 1 gives one value, [1, 0, 0, 1]
        // gives four. One item that is not a number spoils the whole array, and an empty array is
        // refused because no value was collected.
        bool numeric = value.IsNumber() || value.kind == JsonValue::Kind::Array;
        if (value.IsNumber()) numbers.push_back(value.AsDouble());
        for (const JsonValue& item : value.items) {
          numeric = numeric && item.IsNumber();
          if (item.IsNumber()) numbers.push_back(item.AsDouble());
        }
        if (!numeric || numbers.empty()) {
          entry.Fail("identity \"" + name + "\" must be a number or an array of numbers");
          continue;
        }
        shader.identity.emplace_back(name, numbers);
      }
    }
    entry.SkipNote();
    manifest.shaders.push_back(shader);
  });
}

void ReadSounds(const JsonValue& top, const std::string& file, Manifest& manifest, Problems& problems) {
  ForEachEntry(top, "sounds", file, problems, [&](EntryReader& entry) {
    SoundSpec sound = NamedEntry<SoundSpec>(entry, file);
    // A silent sound gives its length as "silence_ms", a tone as "length_ms".
    sound.toneHz = int(entry.Int("tone_hz", 0, 0, 20000));
    sound.amplitude = entry.Number("amplitude", 0);
    // The value is reported but not clamped, so the stored sound still holds what the file gave.
    if (sound.amplitude < 0 || sound.amplitude > 1) entry.Fail("\"amplitude\" must lie within 0 to 1");
    // When both keys are present, "length_ms" wins and "silence_ms" is not read. With neither, the
    // length is 100 ms.
    sound.lengthMs = int(entry.Has("length_ms") ? entry.Int("length_ms", 100, 1, 60000)
                                                : entry.Int("silence_ms", 100, 1, 60000));
    sound.group = entry.String("group", "audiogroup_default");
    entry.SkipNote();
    manifest.sounds.push_back(sound);
  });
}

}  // namespace manifest
