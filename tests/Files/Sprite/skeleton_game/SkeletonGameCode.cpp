// The skeleton game's compiled code. The probe's Create event adds the
// bundled hero.json/hero.atlas pair; in the third step it traces what
// sprite_get_info says of the game's own skeleton sprite and of the added
// one, and the added one's size; every step it asks place_meeting about the
// hero at the named points, and after sixty steps it ends the game. The
// hero's animation event traces event_data; its Draw GUI event of step 30
// prints the drawn frame's pixels at points taken from its bones.
#include <cstdio>
#include <cstring>

#include "Files/Code/EventData.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/RefString.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Surface/Surface.h"
#include "tests/Files/Sprite/skeleton_game/SkeletonGame.h"

namespace {

using namespace skeleton_game;

// One builtin object per runner function the events below call. They are file-level so that a
// single object serves each call.
QJBuiltin s_spriteAdd("sprite_add");
QJBuiltin s_spriteInfo("sprite_get_info");
QJBuiltin s_spriteWidth("sprite_get_width");
QJBuiltin s_spriteHeight("sprite_get_height");
QJBuiltin s_stringify("json_stringify");
QJBuiltin s_gameEnd("game_end");
QJBuiltin s_placeMeeting("place_meeting");
QJBuiltin s_mapCreate("ds_map_create");
QJBuiltin s_mapFind("ds_map_find_value");
QJBuiltin s_mapDestroy("ds_map_destroy");
QJBuiltin s_boneState("skeleton_bone_state_get");

// The hero's object index, passed to place_meeting as a plain number.
constexpr double kHeroObject = 1;

// Arguments go in as addresses, so callers keep them in named locals that outlive the call. The
// result comes back as a managed value, so nobody here calls FREE_RValue.
QJRValue Result(QJBuiltin& builtin, CInstance* self, CInstance* other,
                std::initializer_list<RValue*> arguments) {
  QJRValue result;
  builtin.Call(self, other, result, arguments);
  return result;
}

std::string Text(QJRValue value) {
  if (value.Kind() == VALUE_STRING) return RValue_StringText(&value);
  char number[32];
  std::snprintf(number, sizeof number, "%g", value.asReal());
  return number;
}

// Set by the Create event and held until the trace in step 3 has used it.
QJRValue s_added;
// Counted by the probe's step event and also printed by the hero's animation event.
int s_step = 0;
// Counts the hero's Draw GUI events, apart from s_step.
int s_drawGui = 0;

void ProbeCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeCreate");
  QJRValue name("hero.json"), frames(0.0), no(false), x(0.0), y(0.0);
  s_added = Result(s_spriteAdd, self, other, {&name, &frames, &no, &no, &x, &y});
}

// Asks for the sprite's info struct and turns it into JSON. If the builtin answers no string, "?"
// is printed in its place.
void Trace(CInstance* self, CInstance* other, const char* what, QJRValue sprite) {
  QJRValue info = Result(s_spriteInfo, self, other, {&sprite});
  QJRValue text = Result(s_stringify, self, other, {&info});
  std::printf("%s%s %s\n", kPrefix, what, text.Kind() == VALUE_STRING ? RValue_StringText(&text) : "?");
}

void ProbeStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeStep");
  // Counted before the checks, so the first step event is step 1.
  ++s_step;
  if (s_step == kTraceStep) {
    Trace(self, other, "data", QJRValue(0.0));
    Trace(self, other, "added", s_added);
    QJRValue added = s_added;
    std::printf("%sadded size %g x %g\n", kPrefix, Result(s_spriteWidth, self, other, {&added}).asReal(),
                Result(s_spriteHeight, self, other, {&added}).asReal());
    // The sprite value is let go here; no later step reads it.
    s_added = QJRValue();
  }
  // Asked in step 3 and again in step 30, so the three points give six lines.
  if (s_step == kTraceStep || s_step == kCaptureStep) {
    for (const MeetingPoint& p : kMeetings) {
      QJRValue x{double(p.x)}, y{double(p.y)}, hero{kHeroObject};
      std::printf("%sstep %d place_meeting %s: %g\n", kPrefix, s_step, p.name,
                  Result(s_placeMeeting, self, other, {&x, &y, &hero}).asReal());
    }
  }
  std::fflush(stdout);
  if (s_step == kEndStep) Result(s_gameEnd, self, other, {});
}

// The event data is a map's number; the five keys are looked up in a fixed order, which keeps the
// printed line comparable between runs.
void HeroAnimationEvent(CInstance* self, CInstance* other) {
  QJStackFrame frame("HeroAnimationEvent");
  QJRValue map{double(g_EventData)};
  std::string line;
  for (const char* key : {"name", "track", "integer", "float", "string"}) {
    QJRValue k(key);
    line += std::string(" ") + key + "=" + Text(Result(s_mapFind, self, other, {&map, &k}));
  }
  // s_step is the probe's count, so an event arriving before the probe's step event in the same
  // step shows the previous number.
  std::printf("%sstep %d animation event%s\n", kPrefix, s_step, line.c_str());
  std::fflush(stdout);
}

// The bone's place on screen, from skeleton_bone_state_get.
void BoneAt(CInstance* self, CInstance* other, const char* bone, int& x, int& y) {
  // The builtin fills a map, which lives until it is destroyed by number, hence the ds_map_destroy
  // at the end.
  QJRValue map = Result(s_mapCreate, self, other, {});
  QJRValue name(bone), wx("worldX"), wy("worldY");
  Result(s_boneState, self, other, {&name, &map});
  // The cast drops the fraction: 160.9 becomes pixel 160.
  x = int(Result(s_mapFind, self, other, {&map, &wx}).asReal());
  y = int(Result(s_mapFind, self, other, {&map, &wy}).asReal());
  Result(s_mapDestroy, self, other, {&map});
}

void HeroDrawGui(CInstance* self, CInstance* other) {
  QJStackFrame frame("HeroDrawGui");
  if (++s_drawGui != kCaptureStep) return;
  int rootX = 0, rootY = 0, armX = 0, armY = 0;
  BoneAt(self, other, "root", rootX, rootY);
  BoneAt(self, other, "arm", armX, armY);
  struct Point {
    const char* name;
    int x, y;
  };
  const Point points[] = {{"root (red body)", rootX, rootY},
                          {"arm (green hand)", armX, armY},
                          {"past the hand (background)", armX + 20, armY}};
  IBitmap* bitmap = GR_Surface_Screenshot_Part(g_ApplicationSurface, 0, 0, 320, 240);
  if (bitmap == nullptr) {
    std::printf("%sno surface\n", kPrefix);
  } else {
    int stride = 0;
    const auto* base = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
    for (const Point& p : points) {
      uint32_t pixel = 0;
      // A point off the 320 by 240 capture keeps pixel 0 and prints 00000000. With the arm at x
      // 305, the background point is at 325 and is not read. Otherwise the offset is y rows of
      // stride bytes plus 4 bytes per pixel.
      if (p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 240)
        std::memcpy(&pixel, base + size_t(p.y) * size_t(stride) + size_t(p.x) * 4, 4);
      std::printf("%sframe %s at %d, %d: %08x\n", kPrefix, p.name, p.x, p.y, pixel);
    }
    // base points into the locked bits, so the unlock and the delete come after the last read.
    bitmap->UnlockBits();
    delete bitmap;
  }
  std::fflush(stdout);
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kProbeCreate], ProbeCreate),
                       CompiledEvent(kCodeNames[kProbeStep], ProbeStep),
                       CompiledEvent(kCodeNames[kHeroAnimationEvent], HeroAnimationEvent),
                       CompiledEvent(kCodeNames[kHeroDrawGui], HeroDrawGui));
// A CodeIndex entry added without a matching table row stops the build here.
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
