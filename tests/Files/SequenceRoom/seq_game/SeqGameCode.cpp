// The sequence-drawing game's compiled code: in the Draw GUI event of the
// read step, when the application surface holds the room as drawn, the probe
// prints the named pixels and where the text element drew anything, then
// ends the game.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Surface/Surface.h"
#include "tests/Files/SequenceRoom/seq_game/SeqGame.h"

namespace {

using namespace seq_game;

QJBuiltin s_gameEnd("game_end");

int s_frame = 0;

void ProbeGui(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeGui");
  if (++s_frame != kReadStep) return;
  IBitmap* bitmap = GR_Surface_Screenshot_Part(g_ApplicationSurface, 0, 0, kWidth, kHeight);
  if (bitmap == nullptr) {
    std::printf("%sno surface\n", kPrefix);
  } else {
    int stride = 0;
    const auto* base = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
    auto at = [&](int x, int y) {
      uint32_t pixel = 0;
      std::memcpy(&pixel, base + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      return pixel & 0xFFFFFFu;
    };
    const int points[][2] = {{138, 58}, {120, 58}, {308, 58}, {324, 74}};
    for (const auto& p : points) std::printf("%s(%d, %d) %06x\n", kPrefix, p[0], p[1], at(p[0], p[1]));
    // The text element's drawn pixels (nothing else stands below the
    // sequences): how many, and their extent.
    int count = 0, right = -1, bottom = -1;
    for (int y = kTextY - 20; y < kHeight; ++y)
      for (int x = kTextX - 20; x < kWidth; ++x)
        if (at(x, y) != (kBackground & 0xFFFFFFu)) {
          ++count;
          if (x > right) right = x;
          if (y > bottom) bottom = y;
        }
    std::printf("%stext pixels %d right %d bottom %d\n", kPrefix, count, right, bottom);
    bitmap->UnlockBits();
    delete bitmap;
  }
  std::fflush(stdout);
  RValue result;
  RValue_SetUndefined(&result);
  s_gameEnd.Call(self, other, result);
  FREE_RValue(&result);
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kProbeGui], ProbeGui));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
