// The script view of keyframes and keys: colours, curves, channel maps,
// text alignment, sequence keys, event names, and the change stamps that
// make a parameter track rebuild after a script's edit.
#include <functional>

#include "Files/Sequence/KeyframeStore.h"
#include "Files/Sequence/TrackKeys.h"
#include "tests/Files/Sequence/PropertyTestSupport.h"
#include "tests/Files/Sequence/TrackTestSupport.h"

namespace {

// The cast is unchecked at run time and relies on TRACK_COLOUR producing a CColorTrackKey, so the
// type constant and the cast have to change together.
CColorTrackKey* NewColourKey() { return static_cast<CColorTrackKey*>(Sequence_NewKeyData(TRACK_COLOUR)); }

// Scripts see the colour as alpha, red, green, blue, while the packed word holds alpha in the top
// byte, then blue, green and red in the low byte. Writes in the loop go through "color" and reads
// through "colour", which shows that both names reach the same field.
TEST_F(PropertyTest, AColourKeyReadsArgbAndTakesNumbersAsTheyAreAndArraysByteByByte) {
  CColorTrackKey* key = NewColourKey();
  EXPECT_EQ(GetNumbers(SEQ_CLASS_COLOUR_KEY, key, "colour"), (std::vector<double>{1, 1, 1, 1}));
  EXPECT_EQ(GetReal(SEQ_CLASS_COLOUR_KEY, key, "curve"), -1);
  // The rows run on one key, each overwriting the last. An array element is multiplied by 255 and
  // cut to a byte: 0.5 gives 127.5, stored as 0x7F, so it reads back as 127 / 255 and not as 0.5.
  // A plain number is the packed word itself: 255 sets just the low byte, red. The last row passes
  // a negative number, since 0x80FF0000 has its top bit set, and must keep the same 32 bits.
  const struct {
    std::vector<double> array;  // empty: the number below
    double number;
    uint32_t packed;
    std::vector<double> readBack;
  } cases[] = {
      {{}, 255, 0x000000FFu, {0, 1, 0, 0}},
      {{0.5, 1, 0, 0}, 0, 0x7F0000FFu, {127 / 255.0, 1, 0, 0}},
      {{1, 0, 0.5, 1.5}, 0, 0xFF7E7F00u, {1, 0, 127 / 255.0, 126 / 255.0}},  // 382.5: its low byte, 126
      {{}, double(int32_t(0x80FF0000u)), 0x80FF0000u, {128 / 255.0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    std::vector<RValue> elements;
    for (double v : c.array) elements.push_back(Number(v));
    RValue value = c.array.empty() ? Number(c.number) : Array(elements);
    Set(SEQ_CLASS_COLOUR_KEY, key, "color", value);
    // The value is released before the checks, so what they read is the key's own packed copy.
    FREE_RValue(&value);
    EXPECT_EQ(key->colour, c.packed);
    EXPECT_EQ(GetNumbers(SEQ_CLASS_COLOUR_KEY, key, "colour"), c.readBack);
  }
  // With an index the getter gives one element of the same alpha, red, green, blue order. The key
  // still holds 0x80FF0000 from the last row, so blue is 0xFF, which reads as 1, and red is 0.
  EXPECT_EQ(Get(SEQ_CLASS_COLOUR_KEY, key, "colour", 3).val, 1);  // blue
  EXPECT_EQ(Get(SEQ_CLASS_COLOUR_KEY, key, "colour", 1).val, 0);  // red
  // A refused array keeps the colour and the curve.
  CAnimCurve* curve = g_AnimCurveManager.GetNewCurve();
  // Naming a curve leaves the packed colour alone, so the refused write below has two settings it
  // could damage.
  Set(SEQ_CLASS_COLOUR_KEY, key, "curve", Obj(curve));
  // Three numbers are refused because a colour needs four elements.
  RValue three = Array({Number(1), Number(1), Number(1)});
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_COLOUR_KEY, key, "colour", three); }),
            "Invalid array passed to color property");
  EXPECT_EQ(key->colour, 0x80FF0000u);
  EXPECT_EQ(key->curveId, curve->id);
  // A colour clears the curve.
  Set(SEQ_CLASS_COLOUR_KEY, key, "colour", Number(0));
  EXPECT_EQ(GetReal(SEQ_CLASS_COLOUR_KEY, key, "curve"), -1);
  FREE_RValue(&three);
}

// A curve reaches a key in two ways. One outside the manager's table is held by pointer, with
// embedded set and curveId left at -1; one in the table is held by its id, with embedded false.
// The getter returns the curve object in both cases, and -1 when there is none.
TEST_F(PropertyTest, CurvesOutsideTheTableAreEmbeddedAndTableCurvesKeptByIdUntilAValue) {
  auto* key = static_cast<CRealTrackKey*>(Sequence_NewKeyData(TRACK_REAL));
  auto* loose = new CAnimCurve();
  // The rest of this part depends on it: an id of -1 marks a curve that is in no table and so
  // cannot be named by number.
  ASSERT_EQ(loose->id, -1);
  Set(SEQ_CLASS_REAL_KEY, key, "curve", Obj(loose));
  EXPECT_TRUE(key->embedded);
  EXPECT_EQ(key->embeddedCurve, loose);
  EXPECT_EQ(key->curveId, -1);
  EXPECT_EQ(Get(SEQ_CLASS_REAL_KEY, key, "curve").pObj, loose);
  // A value and a curve exclude each other, so writing the value drops the embedded curve, and the
  // property goes back to reading -1.
  Set(SEQ_CLASS_REAL_KEY, key, "value", Number(3));
  EXPECT_FALSE(key->embedded);
  EXPECT_EQ(key->embeddedCurve, nullptr);
  EXPECT_EQ(GetReal(SEQ_CLASS_REAL_KEY, key, "curve"), -1);

  CAnimCurve* table = g_AnimCurveManager.GetNewCurve();
  CAnimCurve* second = g_AnimCurveManager.GetNewCurve();
  Set(SEQ_CLASS_REAL_KEY, key, "curve", Obj(table));
  EXPECT_FALSE(key->embedded);
  EXPECT_EQ(key->curveId, table->id);
  // A number is taken as a table id, yet the getter answers with the curve object behind it.
  Set(SEQ_CLASS_REAL_KEY, key, "curve", Number(second->id));
  EXPECT_EQ(Get(SEQ_CLASS_REAL_KEY, key, "curve").pObj, second);
  // The id is copied out before the curve is freed, so the loop can try it without touching the
  // freed object.
  const int destroyed = table->id;
  g_AnimCurveManager.FreeCurve(table);
  // Three ways for an index to miss: below the table, a slot whose curve was freed, and far beyond
  // the end. Each is refused, and the key goes on naming the second curve.
  for (double index : {-1.0, double(destroyed), 1e6}) {
    EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_REAL_KEY, key, "curve", Number(index)); }),
              "Invalid curve passed to curve property of keyframe channel")
        << index;
    EXPECT_EQ(key->curveId, second->id);
  }
}

// Assigning "channels" replaces the whole map, filing each key under its own channel field.
// Reading gives the keys by ascending channel, whatever their order in the array or their place in
// the map.
TEST_F(PropertyTest, ChannelsReadInChannelOrderAndADuplicateKeepsTheLaterKey) {
  auto* keyframe = static_cast<Keyframe<CGraphicTrackKey>*>(Sequence_NewKeyframe(TRACK_GRAPHIC));
  // The channel is set on the key itself because the array carries no channel numbers: the setter
  // learns from the key where it belongs.
  auto key = [](int32_t channel) {
    auto* k = static_cast<CGraphicTrackKey*>(Sequence_NewKeyData(TRACK_GRAPHIC));
    k->channel = channel;
    return k;
  };
  CGraphicTrackKey* two = key(2);
  CGraphicTrackKey* zero = key(0);
  CGraphicTrackKey* one = key(1);
  CGraphicTrackKey* none = key(-1);  // the hash of channel -1 is 0, which reads as empty
  RValue list = Array({Obj(two), Obj(zero), Obj(one), Obj(none)});
  Set(SEQ_CLASS_KEYFRAME, keyframe, "channels", list);
  // The array went in as channels 2, 0, 1, -1 and comes back as -1, 0, 1, 2, so the key on channel
  // -1 must not be lost although its hash looks like a free element.
  EXPECT_EQ(GetObjects(SEQ_CLASS_KEYFRAME, keyframe, "channels"), Objects({none, zero, one, two}));
  // The index is a position in the sorted list and not a channel number: position 0 is channel -1,
  // so position 1 is channel 0.
  EXPECT_EQ(Get(SEQ_CLASS_KEYFRAME, keyframe, "channels", 1).pObj, zero);
  EXPECT_EQ(keyframe->Find(-1), none);

  // Both keys claim channel 0, and the later one in the array wins. The keys on channels -1, 1 and
  // 2 are gone as well, since the new array replaces the old map.
  CGraphicTrackKey* again = key(0);
  RValue duplicate = Array({Obj(zero), Obj(again)});
  Set(SEQ_CLASS_KEYFRAME, keyframe, "channels", duplicate);
  EXPECT_EQ(GetObjects(SEQ_CLASS_KEYFRAME, keyframe, "channels"), Objects({again}));

  // Keys of another class than the keyframe's, and non-keys, are refused.
  RValue wrong = Array({Obj(one), Obj(Sequence_NewKeyData(TRACK_REAL))});
  // A keyframe is a script object too, so being an object is not enough to be accepted as a key.
  RValue notKey = Array({Obj(keyframe)});
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_KEYFRAME, keyframe, "channels", wrong); }),
            "Entry 1 in array passed to channels property is not an keyframe channel");
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_KEYFRAME, keyframe, "channels", notKey); }),
            "Entry 0 in array passed to channels property is not an keyframe channel");
  // A refused array changes nothing, not even through its good entries: entry 0 of the first one
  // was a valid key for channel 1, and it was not added.
  EXPECT_EQ(GetObjects(SEQ_CLASS_KEYFRAME, keyframe, "channels"), Objects({again}));
  for (RValue* value : {&list, &duplicate, &wrong, &notKey}) FREE_RValue(value);
}

// One integer packs both alignments: horizontal in bits 0 to 7 and vertical in bits 8 to 15.
// Setting one half must leave the other as it was, so 1 followed by a vertical 2 gives 0x201.
TEST_F(PropertyTest, TextAlignmentKeepsTheOtherByteAndReadsInt32) {
  auto* key = static_cast<CTextTrackKey*>(Sequence_NewKeyData(TRACK_TEXT));
  key->alignment = 1;
  Set(SEQ_CLASS_TEXT_KEY, key, "alignmentV", Number(2));
  EXPECT_EQ(key->alignment, 0x201);
  const RValue& h = Get(SEQ_CLASS_TEXT_KEY, key, "alignmentH");
  // The kind matters to the reader: an int32 value is found in v32, whereas the real properties
  // are read through val.
  EXPECT_EQ(h.Kind(), uint32_t(VALUE_INT32));
  EXPECT_EQ(h.v32, 1);
  const RValue& v = Get(SEQ_CLASS_TEXT_KEY, key, "alignmentV");
  EXPECT_EQ(v.Kind(), uint32_t(VALUE_INT32));
  EXPECT_EQ(v.v32, 2);
  // Only the low byte of the number is used: 0x1305 is cut to 0x05, so the vertical byte stays 2
  // and the result is 0x205.
  Set(SEQ_CLASS_TEXT_KEY, key, "alignmentH", Number(0x1305));
  EXPECT_EQ(key->alignment, 0x205);
  key->alignment = 0x70201;
  // 0x103 is cut to 3 and goes to bits 8 to 15, while the horizontal 1 stays, which gives 0x301.
  Set(SEQ_CLASS_TEXT_KEY, key, "alignmentV", Number(0x103));
  EXPECT_EQ(key->alignment, 0x301);  // bits above 15 go
  RValue text = Text("hello");
  Set(SEQ_CLASS_TEXT_KEY, key, "text", text);
  // Freed before the comparison, so the key has to hold its own copy of the text.
  FREE_RValue(&text);
  EXPECT_EQ(key->text, "hello");
}

// The key stores an id, whether the script passes a sequence object or a number, and the getter
// turns the id back into the live sequence.
TEST_F(PropertyTest, ASequenceKeyNamesALiveSequence) {
  auto* key = static_cast<CSequenceTrackKey*>(Sequence_NewKeyData(TRACK_SEQUENCE));
  CSequence* first = g_SequenceManager.GetNewSequence();
  CSequence* second = g_SequenceManager.GetNewSequence();
  Set(SEQ_CLASS_SEQUENCE_KEY, key, "sequence", Obj(second));
  EXPECT_EQ(key->sequenceIndex, second->id);
  Set(SEQ_CLASS_SEQUENCE_KEY, key, "sequence", Number(first->id));
  EXPECT_EQ(Get(SEQ_CLASS_SEQUENCE_KEY, key, "sequence").pObj, first);
  // Copied before the sequence is freed, as the loop needs an id that was valid once and is no
  // longer.
  const int freed = second->id;
  g_SequenceManager.FreeSequence(second);
  for (double id : {100000.0, -1.0, double(freed)}) {
    EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_SEQUENCE_KEY, key, "sequence", Number(id)); }),
              "Invalid sequence passed to sequence property of keyframe channel")
        << id;
  }
  // None of the refused ids replaced the one already stored.
  EXPECT_EQ(key->sequenceIndex, first->id);
}

// A message key lists its event names as strings in a listed property. A moment key has "channel"
// as its one listed property and carries "event" as an ordinary member of the object.
TEST_F(PropertyTest, EventKeysHoldStringsAndMomentKeysTheirEventMember) {
  auto* key = static_cast<CMessageEventKey*>(Sequence_NewKeyData(KEY_MESSAGE_EVENT));
  EXPECT_TRUE(GetObjects(SEQ_CLASS_MESSAGE_EVENT_KEY, key, "events").empty());
  // A fresh list can be read whole, as an empty array, but asking for an entry of it is an error
  // even at index 0.
  EXPECT_EQ(ScriptErrorOf([&] { Get(SEQ_CLASS_MESSAGE_EVENT_KEY, key, "events", 0); }),
            "Trying to access entry 0 in an array with 0 elements");
  RValue names = Array({Text("go"), Text("stop")});
  Set(SEQ_CLASS_MESSAGE_EVENT_KEY, key, "events", names);
  EXPECT_EQ(key->events, (std::vector<std::string>{"go", "stop"}));
  const RValue& second = Get(SEQ_CLASS_MESSAGE_EVENT_KEY, key, "events", 1);
  ASSERT_EQ(second.Kind(), uint32_t(VALUE_STRING));
  EXPECT_STREQ(RValue_StringText(&second), "stop");
  RValue mixed = Array({Text("a"), Number(1)});
  EXPECT_EQ(ScriptErrorOf([&] { Set(SEQ_CLASS_MESSAGE_EVENT_KEY, key, "events", mixed); }),
            "Entry 1 in array passed to events property is not a string");
  // The good first entry of the mixed array was not taken over either, so "go" and "stop" are both
  // still there.
  EXPECT_EQ(key->events.size(), 2u);

  QJObjectBase* moment = Sequence_NewKeyData(KEY_MOMENT_EVENT);
  EXPECT_EQ(GetReal(SEQ_CLASS_KEY, moment, "channel"), -1);
  // FindValue looks the member up on the object itself, since "event" is not among the class's
  // properties. It exists from creation and starts at -1.
  RValue* event = moment->FindValue("event");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->val, -1);
  FREE_RValue(&names);
  FREE_RValue(&mixed);
}

// A script's edit of a key or keyframe stamps a change, so the track's
// cached points are rebuilt and the next evaluation reads the new value.
TEST_F(PropertyTest, EditsOfKeysAndKeyframesReachTheNextEvaluation) {
  auto* track = new CSequenceRealTrack();
  AddConstant(track, 0, 2, 10);
  AddConstant(track, 20, 6, 10);
  // The -999 matches no expected value, so a lookup that failed to write its result would show up
  // in the comparison as well.
  auto valueAt = [&](float frame) {
    float value = -999;
    EXPECT_TRUE(track->getValue(0, frame, 60, &value));
    return value;
  };
  // This first lookup fills the cached points. Without it the edits below would be picked up by
  // the first build, and nothing would show that a change forces a rebuild.
  EXPECT_FLOAT_EQ(valueAt(5), 2);
  auto* first = track->keyframeStore->Get(0);
  CRealTrackKey* key = first->Find(0);
  CRealTrackKey* replacement = RealKey(4);
  // The "channels" setter files a key by this field, and valueAt reads channel 0.
  replacement->channel = 0;
  RValue channels = Array({Obj(replacement)});
  // The order of the rows matters: the first edits a key that the last one throws out of the
  // keyframe. Frame 5 lies in the keyframe at 0 and frame 25 in the one at 20, so each row looks
  // where its edit should show.
  const struct {
    // Held as a function so that the edit runs inside the loop, after the previous row's check,
    // and not while the table is built.
    std::function<void()> edit;
    float frame;
    float expected;
  } cases[] = {
      {[&] { Set(SEQ_CLASS_REAL_KEY, key, "value", Number(9)); }, 5, 9},
      {[&] { Set(SEQ_CLASS_REAL_KEY, track->keyframeStore->Get(1)->Find(0), "value", Number(7)); }, 25, 7},
      {[&] { Set(SEQ_CLASS_KEYFRAME, first, "channels", channels); }, 5, 4},
  };
  for (const auto& c : cases) {
    c.edit();
    EXPECT_FLOAT_EQ(valueAt(c.frame), c.expected);
  }
  FREE_RValue(&channels);
}

}  // namespace
