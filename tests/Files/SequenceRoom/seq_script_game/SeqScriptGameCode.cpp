// The compiled code of the game that builds a sequence from nothing: a
// 60-frame looping sequence with a graphic track of the red sprite and its
// "position" sub-track, placed on the asset layer; after ten steps it checks
// the instance's first evaluation node, pauses and moves the node, and later
// changes the position key and plays again. The Draw GUI event prints the
// pixels it reads from the application surface.
#include <cstdio>
#include <cstring>

#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Surface/Surface.h"
#include "tests/Files/SequenceRoom/seq_script_game/SeqScriptGame.h"

namespace {

using namespace seq_script_game;

QJBuiltin s_sequenceCreate("sequence_create");
QJBuiltin s_trackNew("sequence_track_new");
QJBuiltin s_keyframeNew("sequence_keyframe_new");
QJBuiltin s_keyDataNew("sequence_keyframedata_new");
QJBuiltin s_layerSequenceCreate("layer_sequence_create");
QJBuiltin s_getInstance("layer_sequence_get_instance");
QJBuiltin s_pause("layer_sequence_pause");
QJBuiltin s_play("layer_sequence_play");
QJBuiltin s_gameEnd("game_end");

// Step and Draw GUI events are counted apart, and both counters rise before they are compared, so
// the first event of either kind is number 1. The step constants of the header are matched against
// s_step for actions and against s_draw for reads.
int s_step = 0;
int s_draw = 0;
// Plain values: what they name stays reachable through the sequence table.
RValue s_element = {{0}, 0, VALUE_UNDEFINED};
// Kept after Build so that Override can compare its object pointer with the one the evaluation
// node names.
RValue s_track = {{0}, 0, VALUE_UNDEFINED};
// The x key of the position track. Step changes its value in place later, without building a new
// keyframe.
RValue s_positionKey = {{0}, 0, VALUE_UNDEFINED};

QJRValue Number(double value) {
  QJRValue number;
  RValue_SetReal(&number, value);
  return number;
}

// Passes self as the other instance too. The arguments are pointers, so callers keep their values
// in named variables that live until the call returns.
QJRValue Call(QJBuiltin& builtin, CInstance* self, std::initializer_list<RValue*> arguments) {
  QJRValue result;
  builtin.Call(self, self, result, arguments);
  return result;
}

// The kind goes in as a real. Build uses 1 for the sprite's key data, keyframe and track, and 3
// for those of the position, so the three levels agree.
QJRValue New(QJBuiltin& builtin, CInstance* self, double kind) {
  QJRValue argument = Number(kind);
  return Call(builtin, self, {&argument});
}

// Goes straight to pObj without looking at the kind, so the value passed in must already hold an
// object.
void SetMember(const RValue& object, const char* name, const RValue& value) {
  QJMemberSet(object.pObj, Code_Variable_FindAlloc_Slot_From_Name(nullptr, name), value);
}

QJRValue GetMember(const RValue& object, const char* name) {
  return QJMemberGet(object.pObj, Code_Variable_FindAlloc_Slot_From_Name(nullptr, name));
}

// The array gets its full length first, then its slots are filled in list order. The elements are
// pointers that must stay valid only during the call.
QJRValue ArrayOf(std::initializer_list<const RValue*> elements) {
  QJRValue array = QJNewArray(int(elements.size()));
  int i = 0;
  for (const RValue* element : elements) RValue_Assign(&array.pRefArray->m_Array[i++], element);
  return array;
}

// A keyframe of `kind` at frame 0 lasting the whole sequence, holding keys.
QJRValue Keyframe(CInstance* self, double kind, std::initializer_list<const RValue*> keys) {
  // Frame 0 and length 60 match the sequence length set in Build, so the key covers the whole
  // loop.
  QJRValue keyframe = New(s_keyframeNew, self, kind);
  SetMember(keyframe, "frame", Number(0));
  SetMember(keyframe, "length", Number(60));
  SetMember(keyframe, "channels", ArrayOf(keys));
  return keyframe;
}

QJRValue Text(const char* text) {
  QJRValue value;
  RValue_SetUndefined(&value);
  QJCreateString(&value, text);
  return value;
}

// Works from the inside out: key data go into keyframes, keyframes into tracks, tracks into the
// sequence. The element is created last, when the sequence is complete.
void Build(CInstance* self) {
  QJRValue sequence = Call(s_sequenceCreate, self, {});
  SetMember(sequence, "length", Number(60));
  SetMember(sequence, "loopmode", Number(1));
  SetMember(sequence, "playbackSpeedType", Number(1));  // per game frame
  SetMember(sequence, "playbackSpeed", Number(1));

  QJRValue sprite = New(s_keyDataNew, self, 1);
  SetMember(sprite, "channel", Number(0));
  SetMember(sprite, "spriteIndex", Number(0));
  const QJRValue track = New(s_trackNew, self, 1);
  s_track = track;
  SetMember(s_track, "name", Text("spr_red"));
  const QJRValue spriteKeyframe = Keyframe(self, 1, {&sprite});
  SetMember(s_track, "keyframes", ArrayOf({&spriteKeyframe}));

  // Channel 0 carries x and channel 1 carries y. Both start at 0, so the sprite at first stands
  // where the element does, at (100, 50).
  QJRValue x = New(s_keyDataNew, self, 3);
  SetMember(x, "channel", Number(0));
  SetMember(x, "value", Number(0));
  QJRValue y = New(s_keyDataNew, self, 3);
  SetMember(y, "channel", Number(1));
  SetMember(y, "value", Number(0));
  s_positionKey = x;
  QJRValue position = New(s_trackNew, self, 3);
  SetMember(position, "name", Text("position"));
  const QJRValue positionKeyframe = Keyframe(self, 3, {&x, &y});
  SetMember(position, "keyframes", ArrayOf({&positionKeyframe}));

  SetMember(s_track, "tracks", ArrayOf({&position}));
  SetMember(sequence, "tracks", ArrayOf({&s_track}));

  QJRValue layer = Number(kLayerId), ex = Number(kElementX), ey = Number(kElementY);
  const QJRValue element = Call(s_layerSequenceCreate, self, {&layer, &ex, &ey, &sequence});
  s_element = element;
  std::printf("%selement %d\n", kPrefix, int(s_element.val));
}

// Needs s_element and s_track from Build, which ran ten steps earlier.
void Override(CInstance* self) {
  QJRValue instance = Call(s_getInstance, self, {&s_element});
  QJRValue nodes = GetMember(instance, "activeTracks");
  // The kind is tested before the length is read. Without a node the track becomes the real -1,
  // which is no object, so the line below prints "no" and the override is skipped.
  const bool hasNode = nodes.kind == VALUE_ARRAY && nodes.pRefArray->m_length >= 1;
  QJRValue node;
  if (hasNode) RValue_Assign(&node, &nodes.pRefArray->m_Array[0]);
  QJRValue track = hasNode ? GetMember(node, "track") : Number(-1);
  std::printf("%sfirst node's track is the track: %s\n", kPrefix,
              track.kind == VALUE_OBJECT && track.pObj == s_track.pObj ? "yes" : "no");
  // Read twice on purpose: the printed pair shows whether a repeated read gives the same id.
  const QJRValue first = GetMember(instance, "elementID");
  const QJRValue second = GetMember(instance, "elementID");
  std::printf("%selementID %d %d\n", kPrefix, int(first.val), int(second.val));
  // Pausing comes before the write to posx. With the override the sprite should start at 100 + 40
  // = 140, so the first read looks at x 148, and at 108 for the place it left.
  Call(s_pause, self, {&s_element});
  if (hasNode) SetMember(node, "posx", Number(kOverrideX));
}

void Step(CInstance* self, CInstance*) {
  QJStackFrame frame("SeqScriptStep");
  ++s_step;
  if (s_step == kBuildStep) Build(self);
  if (s_step == kOverrideStep) Override(self);
  if (s_step == kKeyStep) {
    // The key now asks for 100 + 80 = 180. The second read therefore looks at x 188, and at 148
    // where the override had put the sprite.
    SetMember(s_positionKey, "value", Number(kKeyX));
    Call(s_play, self, {&s_element});
  }
  std::fflush(stdout);
}

void PrintPixels(int at, std::initializer_list<std::pair<int, int>> points) {
  IBitmap* bitmap = GR_Surface_Screenshot_Part(g_ApplicationSurface, 0, 0, kWidth, kHeight);
  if (bitmap == nullptr) {
    std::printf("%sno surface\n", kPrefix);
    return;
  }
  int stride = 0;
  const auto* base = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  for (const auto& [x, y] : points) {
    uint32_t pixel = 0;
    // The stride counts bytes and a pixel takes 4, so (148, 58) lies at 58 * stride + 592. Copying
    // the bytes avoids any demand on alignment.
    std::memcpy(&pixel, base + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
    std::printf("%sstep %d (%d, %d) %06x\n", kPrefix, at, x, y, pixel & 0xFFFFFFu);
  }
  // The screenshot belongs to this function: it is unlocked first, then deleted.
  bitmap->UnlockBits();
  delete bitmap;
}

void Gui(CInstance* self, CInstance* other) {
  QJStackFrame frame("SeqScriptGui");
  ++s_draw;
  if (s_draw == kFirstReadStep) PrintPixels(s_draw, {{148, 58}, {108, 58}});
  if (s_draw == kSecondReadStep) {
    PrintPixels(s_draw, {{188, 58}, {148, 58}});
    // A plain RValue does not release itself, so it is set before the call and freed by hand after
    // it.
    RValue result;
    RValue_SetUndefined(&result);
    s_gameEnd.Call(self, other, result);
    FREE_RValue(&result);
  }
  std::fflush(stdout);
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kProbeStep], Step),
                       CompiledEvent(kCodeNames[kProbeGui], Gui));
// Adding a name to CodeIndex without a matching table entry above stops the build here.
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
