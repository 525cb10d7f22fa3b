// The SWF game's compiled code. The probe's create event copies the bundle's
// ".qjs" file into the save area and adds it with sprite_add, and switches
// the SWF fringe on; its draw event draws frame 1 of the SWF sprite, the
// vector sprite and the added sprite; its Draw GUI event of step 3 prints
// the application surface's pixels at the named points and ends the game.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/IO/LoadSave.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Surface/Surface.h"
#include "tests/Files/Sprite/game/SWFGame.h"

namespace {

using namespace swf_game;

int s_drawGui = 0;
double s_added = -1;

QJBuiltin s_spriteAdd("sprite_add");
QJBuiltin s_drawSprite("draw_sprite");
QJBuiltin s_enableAA("draw_enable_swf_aa");
QJBuiltin s_gameEnd("game_end");

// The builtin's number, or the index of the reference it answers; -1 for anything else.
double Call(QJBuiltin& builtin, CInstance* self, CInstance* other, std::initializer_list<RValue*> arguments) {
  RValue result;
  RValue_SetUndefined(&result);
  builtin.Call(self, other, result, arguments);
  const int kind = int(result.kind & 0xFFFFFF);
  const double value = kind == VALUE_REAL  ? result.val
                       : kind == VALUE_REF ? double(int32_t(uint32_t(uint64_t(result.v64))))
                                           : -1;
  FREE_RValue(&result);
  return value;
}

void ProbeCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeCreate");
  int length = 0;
  char* seed = LoadSave::ReadBundleFile(kSeedName, &length);
  const bool copied = seed != nullptr && LoadSave::WriteFile(kAddedName, seed, length);
  if (seed != nullptr) QJ_MEM_FREE(seed);
  QJRValue name(kAddedName), one(1.0), zero(0.0), on(true);
  s_added = copied ? Call(s_spriteAdd, self, other, {&name, &one, &zero, &zero, &zero, &zero}) : -1;
  Call(s_enableAA, self, other, {&on});
  std::printf("%scopied %d sprite_add gave %g\n", kPrefix, int(copied), s_added);
  std::fflush(stdout);
}

void ProbeDraw(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeDraw");
  QJRValue swf(0.0), vector(1.0), added(s_added), frame0(0.0), frame1(1.0);
  QJRValue sx{double(kSWFX)}, sy{double(kSWFY)}, vx{double(kVectorX)}, vy{double(kVectorY)};
  QJRValue ax{double(kAddedX)}, ay{double(kAddedY)};
  Call(s_drawSprite, self, other, {&swf, &frame1, &sx, &sy});
  Call(s_drawSprite, self, other, {&vector, &frame0, &vx, &vy});
  if (s_added >= 0) Call(s_drawSprite, self, other, {&added, &frame0, &ax, &ay});
}

void ProbeDrawGui(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeDrawGui");
  if (++s_drawGui != kReadStep) return;
  IBitmap* bitmap = GR_Surface_Screenshot_Part(g_ApplicationSurface, 0, 0, kWidth, kHeight);
  if (bitmap == nullptr) {
    std::printf("%sno surface\n", kPrefix);
  } else {
    int stride = 0;
    const auto* base = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
    for (const NamedPoint& p : kPoints) {
      uint32_t pixel = 0;
      std::memcpy(&pixel, base + size_t(p.y) * size_t(stride) + size_t(p.x) * 4, 4);
      std::printf("%s%s %08x\n", kPrefix, p.name, pixel);
    }
    bitmap->UnlockBits();
    delete bitmap;
  }
  std::fflush(stdout);
  Call(s_gameEnd, self, other, {});
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kProbeCreate], ProbeCreate),
                       CompiledEvent(kCodeNames[kProbeDraw], ProbeDraw),
                       CompiledEvent(kCodeNames[kProbeDrawGui], ProbeDrawGui));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
