// Every property of every sequence script class, from one table: the names
// and order of the lists, what a fresh object reads, what a write of 2.9
// reads back, the error an index gives to the getter and to the setter, and
// which properties are read-only.
#include <cmath>
#include <limits>

#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/TrackKeys.h"
#include "tests/Files/Sequence/PropertyTestSupport.h"

namespace {

// NaN is not equal even to itself, so the test has to look for it with isnan; a comparison with ==
// would never match.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
// Properties stored as float lose digits: 2.9 comes back as the nearest float widened to double,
// which differs from the double 2.9. The comparison is exact, so the expected number takes the
// same route.
const double kF29 = double(float(2.9));
// Lies beyond the longest array a fresh object gives, the 16 elements of the matrix. The expected
// messages spell out 99, so they have to change along with it.
constexpr int64_t kIndex = 99;

// A fresh object of the class.
QJObjectBase* NewObjectOf(SequenceScriptClassId id) {
  // Each row of the table gets its own object from here, so a write in one row cannot alter what
  // the next one reads.
  switch (id) {
    case SEQ_CLASS_SEQUENCE:
      return g_SequenceManager.GetNewSequence();
    case SEQ_CLASS_INSTANCE:
      return g_SequenceManager.GetNewInstance();
    case SEQ_CLASS_TRACK:
      return Sequence_NewTrack(TRACK_GRAPHIC);
    case SEQ_CLASS_CLIPMASK_TRACK:
      return Sequence_NewTrack(TRACK_CLIPMASK);
    case SEQ_CLASS_REAL_TRACK:
      return Sequence_NewTrack(TRACK_REAL);
    case SEQ_CLASS_COLOUR_TRACK:
      return Sequence_NewTrack(TRACK_COLOUR);
    case SEQ_CLASS_AUDIO_EFFECT_TRACK:
      return Sequence_NewTrack(TRACK_AUDIO_EFFECT);
    case SEQ_CLASS_KEYFRAME:
      return Sequence_NewKeyframe(TRACK_GRAPHIC);
    // A moment event key is used because it reports the plain key class, the one with nothing but
    // a channel.
    case SEQ_CLASS_KEY:
      return Sequence_NewKeyData(KEY_MOMENT_EVENT);
    case SEQ_CLASS_GRAPHIC_KEY:
      return Sequence_NewKeyData(TRACK_GRAPHIC);
    case SEQ_CLASS_INSTANCE_KEY:
      return Sequence_NewKeyData(TRACK_INSTANCE);
    case SEQ_CLASS_PARTICLE_KEY:
      return Sequence_NewKeyData(TRACK_PARTICLE);
    case SEQ_CLASS_SEQUENCE_KEY:
      return Sequence_NewKeyData(TRACK_SEQUENCE);
    case SEQ_CLASS_AUDIO_KEY:
      return Sequence_NewKeyData(TRACK_AUDIO);
    case SEQ_CLASS_TEXT_KEY:
      return Sequence_NewKeyData(TRACK_TEXT);
    case SEQ_CLASS_SPRITE_FRAMES_KEY:
      return Sequence_NewKeyData(TRACK_SPRITE_FRAMES);
    case SEQ_CLASS_BOOL_KEY:
      return Sequence_NewKeyData(TRACK_BOOL);
    case SEQ_CLASS_STRING_KEY:
      return Sequence_NewKeyData(TRACK_STRING);
    case SEQ_CLASS_COLOUR_KEY:
      return Sequence_NewKeyData(TRACK_COLOUR);
    case SEQ_CLASS_REAL_KEY:
      return Sequence_NewKeyData(TRACK_REAL);
    case SEQ_CLASS_AUDIO_EFFECT_KEY:
      // This key is created directly and not through Sequence_NewKeyData as the other keys are.
      return new CAudioEffectTrackKey();
    case SEQ_CLASS_MESSAGE_EVENT_KEY:
      return Sequence_NewKeyData(KEY_MESSAGE_EVENT);
    case SEQ_CLASS_EVAL_NODE:
      // Created without a track, which decides the values its rows expect below.
      return new TrackEvalNode();
    // A class without a case gives null, which the test stops on before using the object.
    default:
      return nullptr;
  }
}

// Getters and setters share this wording, so a row usually names it twice.
const char* const kScalar = "trying to index a property which is not an array";

// Rows are matched to the properties by position. Numbers are compared through val, so strings,
// arrays and int32 values carry kNone and are checked by their kind and their index errors.
struct Row {
  const char* name;
  uint32_t kind;         // what a fresh object reads
  double fresh;          // the number it reads (kNone: not checked)
  double after29;        // what a write of 2.9 reads back (kNone: not written)
  std::string getIndex;  // the error of a read at index 99 ("" none)
  // "-" also means that the property has no setter at all, so the test makes no write for such a
  // row.
  std::string setIndex;  // the error of a write at index 99; "-" read-only
};

// The getter's message starts with a small letter and the setter's with a capital; apart from that
// they are the same. Both are compared in full, so they need separate helpers.
std::string Range(int count) {
  return "trying to access index 99 from an array with " + std::to_string(count) + " elements";
}
std::string SetRange(int count) {
  return "Trying to access index 99 from an array with " + std::to_string(count) + " elements";
}
// These lists are replaced as a whole, and a write to a single entry is refused before the value
// is looked at, so a number serves for the test.
std::string ListSet(const char* word) {
  return std::string("Can't currently set an individual element of the ") + word + " property";
}

// The rows every track class starts with; `store` says whether the track
// has a keyframe store of its own.
std::vector<Row> TrackRows(int32_t type, bool store) {
  // A track without its own store reads -1 for "keyframes" and gives no error for an index, while
  // one with a store reads an empty array and complains about the index. Flags such as "visible"
  // turn 2.9 into 1.
  return {
      {"type", VALUE_REAL, double(type), kNone, kScalar, "-"},
      {"name", VALUE_STRING, kNone, kNone, kScalar, kScalar},
      {"subType", VALUE_REAL, 0, kNone, kScalar, "-"},
      {"traits", VALUE_INT32, kNone, kNone, kScalar, kScalar},
      {"tracks", VALUE_ARRAY, kNone, kNone, Range(0), ListSet("tracks")},
      {"visible", VALUE_REAL, 1, 1, kScalar, kScalar},
      {"enabled", VALUE_REAL, 1, 1, kScalar, kScalar},
      {"linked", VALUE_REAL, 0, kNone, kScalar, "-"},
      {"linkedTrack", VALUE_REAL, -1, kNone, kScalar, "-"},
      {"keyframes", store ? uint32_t(VALUE_ARRAY) : uint32_t(VALUE_REAL), store ? kNone : -1, kNone,
       store ? Range(0) : "", ListSet("keyframes")},
  };
}

// The rows have to stand in the order of the class's property list, because the test compares name
// by name at the same position.
std::vector<Row> RowsOf(SequenceScriptClassId id) {
  std::vector<Row> rows;
  auto append = [&](std::vector<Row> more) { rows.insert(rows.end(), more.begin(), more.end()); };
  // The first row of each key class. Whole-number properties cut the fraction off, so a write of
  // 2.9 reads back as 2.
  const Row channel = {"channel", VALUE_REAL, -1, 2, kScalar, kScalar};
  switch (id) {
    case SEQ_CLASS_SEQUENCE:
      // "loopmode" cuts 2.9 to 2, while the float properties keep the fraction. The two event
      // keyframe lists read as arrays but answer an index like a scalar, unlike "tracks".
      return {
          {"name", VALUE_STRING, kNone, kNone, kScalar, kScalar},
          {"loopmode", VALUE_REAL, 0, 2, kScalar, kScalar},
          {"playbackSpeed", VALUE_REAL, 30, kF29, kScalar, kScalar},
          {"playbackSpeedType", VALUE_REAL, 0, 0, kScalar, kScalar},  // 2 is out of bounds: kept
          {"length", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"xorigin", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"yorigin", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"volume", VALUE_REAL, 1, kF29, kScalar, kScalar},
          {"messageEventKeyframes", VALUE_ARRAY, kNone, kNone, kScalar, ListSet("keyframes")},
          {"momentKeyframes", VALUE_ARRAY, kNone, kNone, kScalar, ListSet("keyframes")},
          {"tracks", VALUE_ARRAY, kNone, kNone, Range(0), ListSet("tracks")},
      };
    case SEQ_CLASS_INSTANCE:
      // The state the player keeps for itself, such as "paused", "finished" and "activeTracks", is
      // read-only. "headDirection" reads 1 after a write of 2.9 and not 2.
      return {
          {"sequence", VALUE_REAL, -1, kNone, kScalar, kScalar},
          {"headPosition", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"headDirection", VALUE_REAL, 1, 1, kScalar, kScalar},
          {"speedScale", VALUE_REAL, 1, kF29, kScalar, kScalar},
          {"volume", VALUE_REAL, 1, kF29, kScalar, kScalar},
          {"paused", VALUE_REAL, 0, kNone, kScalar, "-"},
          {"finished", VALUE_REAL, 0, kNone, kScalar, "-"},
          {"activeTracks", VALUE_ARRAY, kNone, kNone, Range(0), "-"},
          {"elementID", VALUE_REAL, -1, kNone, kScalar, "-"},
          {"async_load", VALUE_REAL, kNone, kNone, kScalar, "-"},
          {"event_data", VALUE_REAL, kNone, kNone, kScalar, "-"},
      };
    case SEQ_CLASS_TRACK:
      return TrackRows(TRACK_GRAPHIC, true);
    case SEQ_CLASS_CLIPMASK_TRACK:
      // The one track class in the table without its own keyframe store; its two extra rows follow
      // the shared ones.
      append(TrackRows(TRACK_CLIPMASK, false));
      append({{"mask", VALUE_REAL, -1, kNone, kScalar, kScalar},
              {"subject", VALUE_REAL, -1, kNone, kScalar, kScalar}});
      return rows;
    case SEQ_CLASS_REAL_TRACK:
    case SEQ_CLASS_COLOUR_TRACK:
    case SEQ_CLASS_AUDIO_EFFECT_TRACK: {
      // The three parameter tracks have the same rows and differ just in the number that "type"
      // reads.
      const int32_t type = id == SEQ_CLASS_REAL_TRACK     ? TRACK_REAL
                           : id == SEQ_CLASS_COLOUR_TRACK ? TRACK_COLOUR
                                                          : TRACK_AUDIO_EFFECT;
      append(TrackRows(type, true));
      append({{"interpolation", VALUE_REAL, kNone, kNone, kScalar, kScalar}});
      return rows;
    }
    case SEQ_CLASS_KEYFRAME:
      return {
          {"frame", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"length", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"stretch", VALUE_REAL, 0, 1, kScalar, kScalar},
          {"disabled", VALUE_REAL, 0, 1, kScalar, kScalar},
          {"channels", VALUE_ARRAY, kNone, kNone, Range(0), ListSet("channels")},
      };
    case SEQ_CLASS_KEY:
      return {channel};
    case SEQ_CLASS_GRAPHIC_KEY:
      return {channel, {"spriteIndex", VALUE_REAL, -1, 2, kScalar, kScalar}};
    case SEQ_CLASS_INSTANCE_KEY:
      return {channel, {"objectIndex", VALUE_REAL, -1, 2, kScalar, kScalar}};
    case SEQ_CLASS_PARTICLE_KEY:
      return {channel, {"particleSystemIndex", VALUE_REAL, -1, 2, kScalar, kScalar}};
    case SEQ_CLASS_SEQUENCE_KEY:
      return {channel, {"sequence", VALUE_REAL, -1, kNone, kScalar, kScalar}};
    case SEQ_CLASS_AUDIO_KEY:
      return {channel,
              {"soundIndex", VALUE_REAL, -1, 2, kScalar, kScalar},
              {"emitterIndex", VALUE_REAL, -1, 2, kScalar, kScalar},
              {"playbackMode", VALUE_REAL, 0, 2, kScalar, kScalar}};
    case SEQ_CLASS_TEXT_KEY:
      // The two alignments are int32, which val does not show, so their numbers are left unchecked
      // here and just the kind is compared.
      return {channel,
              {"text", VALUE_STRING, kNone, kNone, kScalar, kScalar},
              {"wrap", VALUE_REAL, 0, 1, kScalar, kScalar},
              {"alignmentV", VALUE_INT32, kNone, kNone, kScalar, kScalar},
              {"alignmentH", VALUE_INT32, kNone, kNone, kScalar, kScalar},
              {"fontIndex", VALUE_REAL, -1, 2, kScalar, kScalar}};
    case SEQ_CLASS_SPRITE_FRAMES_KEY:
      return {channel, {"imageIndex", VALUE_REAL, 0, 2, kScalar, kScalar}};
    case SEQ_CLASS_BOOL_KEY:
      return {channel, {"value", VALUE_REAL, 0, 1, kScalar, kScalar}};
    case SEQ_CLASS_STRING_KEY:
      return {channel, {"value", VALUE_STRING, kNone, kNone, kScalar, kScalar}};
    case SEQ_CLASS_COLOUR_KEY:
      // Both spellings are properties in their own right and need a row each. An index is allowed
      // when reading the four elements but refused when writing.
      return {channel,
              {"color", VALUE_ARRAY, kNone, kNone, "trying to access index 99 from an array with 4 elements",
               kScalar},
              {"colour", VALUE_ARRAY, kNone, kNone, "trying to access index 99 from an array with 4 elements",
               kScalar},
              {"curve", VALUE_REAL, -1, kNone, kScalar, kScalar}};
    case SEQ_CLASS_REAL_KEY:
    case SEQ_CLASS_AUDIO_EFFECT_KEY:
      // Real and audio effect keys share this list; the value is stored as a float, so the
      // fraction of 2.9 is kept.
      return {channel,
              {"value", VALUE_REAL, 0, kF29, kScalar, kScalar},
              {"curve", VALUE_REAL, -1, kNone, kScalar, kScalar}};
    case SEQ_CLASS_MESSAGE_EVENT_KEY:
      return {channel,
              {"events", VALUE_ARRAY, kNone, kNone, "Trying to access entry 99 in an array with 0 elements",
               ListSet("events")}};
    case SEQ_CLASS_EVAL_NODE: {
      // A node without a track: the kind-dependent rows read their
      // fallbacks and the text rows ignore writes.
      append({
          {"posx", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"posy", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"rotation", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"scalex", VALUE_REAL, 1, kF29, kScalar, kScalar},
          {"scaley", VALUE_REAL, 1, kF29, kScalar, kScalar},
          {"xorigin", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"yorigin", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"gain", VALUE_REAL, 1, kF29, kScalar, kScalar},
          {"pitch", VALUE_REAL, 1, kF29, kScalar, kScalar},
          {"falloffRef", VALUE_REAL, 100, kF29, kScalar, kScalar},
          {"falloffMax", VALUE_REAL, 10000, kF29, kScalar, kScalar},
          {"falloffFactor", VALUE_REAL, 1, kF29, kScalar, kScalar},
          {"imageindex", VALUE_REAL, 0, kF29, kScalar, kScalar},
          {"imagespeed", VALUE_REAL, 1, kF29, kScalar, kScalar},
          {"matrix", VALUE_ARRAY, kNone, kNone, Range(16), SetRange(16)},
      });
      // Each spelling has its own place in the list. Single elements may be written here, so the
      // setter complains about the range and not about setting an element.
      for (const char* name : {"colormultiply", "colourmultiply", "coloradd", "colouradd"})
        append({{name, VALUE_ARRAY, kNone, kNone, Range(4), SetRange(4)}});
      for (const char* name : {"spriteIndex", "emitterIndex", "soundIndex"})
        append({{name, VALUE_REAL, -1, kNone, kScalar, "-"}});
      append({{"instanceID", VALUE_REF, kNone, kNone, kScalar, "-"},
              {"particleSystemID", VALUE_REAL, -1, kNone, kScalar, "-"},
              {"sequenceID", VALUE_REAL, -1, kNone, kScalar, "-"},
              {"sequence", VALUE_REAL, -1, kNone, kScalar, "-"}});
      // These read -1 both before and after the write, which shows that it was ignored.
      for (const char* name :
           {"frameSizeX", "frameSizeY", "characterSpacing", "lineSpacing", "paragraphSpacing"})
        append({{name, VALUE_REAL, -1, -1, kScalar, kScalar}});
      // A write of 2.9 has to leave 0 behind, which is why the fresh and the written number are
      // the same.
      const auto text = [&](const char* name) { append({{name, VALUE_REAL, 0, 0, kScalar, kScalar}}); };
      // Without a text track these colours accept any index without an error, for reading as well
      // as writing, so both messages are empty.
      const auto colour = [&](const char* name) { append({{name, VALUE_ARRAY, kNone, kNone, "", ""}}); };
      // The calls follow the class's list order, with numbers and colours mixed, so they cannot be
      // grouped by kind.
      text("thickness");
      colour("coreColor");
      colour("coreColour");
      text("glowStart");
      text("glowEnd");
      colour("glowColor");
      colour("glowColour");
      text("outlineDist");
      colour("outlineColor");
      colour("outlineColour");
      text("shadowSoftness");
      text("shadowOffsetX");
      text("shadowOffsetY");
      colour("shadowColor");
      colour("shadowColour");
      for (const char* name : {"effectsEnabled", "glowEnabled", "outlineEnabled", "dropShadowEnabled"})
        text(name);
      append({{"track", VALUE_REAL, -1, kNone, kScalar, "-"},
              {"parent", VALUE_REAL, -1, kNone, kScalar, "-"},
              {"activeTracks", VALUE_ARRAY, kNone, kNone, Range(0), "-"}});
      return rows;
    }
    default:
      // An id without rows gives an empty list, which then fails the size check against the
      // class's property count.
      return rows;
  }
}

// For each class the table is first matched to the property list in size and order. Each row then
// gets a new object, which is read, read at an index, written at an index and finally written
// normally, so the index checks see an unchanged object.
TEST_F(PropertyTest, EveryPropertyOfEveryClassReadsWritesAndRefusesIndicesAsItsRowSays) {
  runner_test::ConsoleCapture console;  // out-of-bounds lines stay off the output
  // One count per class in the order of the ids. If a class is added without a number here, its
  // entry is 0 and the comparison below fails, which is the reminder to extend the table.
  const int expectedCounts[SEQ_CLASS_COUNT] = {11, 11, 10, 12, 11, 11, 11, 5, 1, 2, 2, 2,
                                               2,  4,  6,  2,  2,  2,  4,  3, 3, 2, 53};
  for (int c = 0; c < SEQ_CLASS_COUNT; ++c) {
    const auto id = SequenceScriptClassId(c);
    const SequenceScriptClass& cls = SequenceScriptClassOf(id);
    SCOPED_TRACE(cls.className);
    const std::vector<Row> rows = RowsOf(id);
    EXPECT_EQ(cls.count, expectedCounts[c]);
    // Stops the whole test on a mismatch, because the loop below uses the same index for the rows
    // and the properties and would run past the shorter one.
    ASSERT_EQ(int(rows.size()), cls.count);
    for (int r = 0; r < cls.count; ++r) {
      const Row& row = rows[size_t(r)];
      SCOPED_TRACE(row.name);
      ASSERT_STREQ(cls.properties[r].name, row.name);  // list order
      // A property is read-only exactly when it has no setter, and the row has to agree with that
      // before any write is tried.
      EXPECT_EQ(cls.properties[r].setter == nullptr, row.setIndex == "-");
      QJObjectBase* object = NewObjectOf(id);
      ASSERT_NE(object, nullptr);
      EXPECT_STREQ(object->m_class, cls.className);
      ASSERT_NE(object->m_pPrototype, nullptr);
      // Scripts find the properties through the prototype, so the object must carry the one
      // belonging to its class and not just the right class name.
      EXPECT_STREQ(object->m_pPrototype->m_class, cls.prototypeName);

      const RValue& fresh = Get(id, object, row.name);
      EXPECT_EQ(fresh.Kind(), row.kind);
      // The number is compared just where the row gives one, as val says nothing about a string or
      // an array.
      if (!std::isnan(row.fresh)) {
        EXPECT_EQ(fresh.val, row.fresh);
      }
      // An empty text stands for no error, so rows whose getter accepts the index are checked by
      // the same line.
      EXPECT_EQ(ScriptErrorOf([&] { Get(id, object, row.name, kIndex); }), row.getIndex);
      if (row.setIndex == "-") continue;
      EXPECT_EQ(ScriptErrorOf([&] { Set(id, object, row.name, Number(2.9), kIndex); }), row.setIndex);
      if (!std::isnan(row.after29)) {
        // Written without an index after the write with one was tried on the same object, so the
        // number read back comes from this call.
        Set(id, object, row.name, Number(2.9));
        EXPECT_EQ(Get(id, object, row.name).val, row.after29);
      }
    }
  }
}

}  // namespace
