// The PowerVR page game's compiled code. The picture draws itself with
// interpolation off; in the second frame's Draw GUI event the probe reads the
// frame back from the application surface at the named texels, reports what
// the page's texture became and ends the game.
#include <cstdio>
#include <cstring>

#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/OpenGL/GLTextures.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Runner/SmallChunks.h"
#include "Files/Surface/Surface.h"
#include "tests/desktop/pvr_game/PVRGame.h"

namespace {

using namespace pvr_game;

QJBuiltin s_texFilter("gpu_set_texfilter");
QJBuiltin s_drawSelf("draw_self");
QJBuiltin s_gameEnd("game_end");

// The result starts as undefined so the built-in is handed a valid value, and it is freed
// afterwards because nobody reads it. Arguments are passed as pointers, so the caller's values
// must outlive the call.
void Call(QJBuiltin& builtin, CInstance* self, CInstance* other,
          std::initializer_list<RValue*> arguments = {}) {
  RValue result;
  RValue_SetUndefined(&result);
  builtin.Call(self, other, result, arguments);
  FREE_RValue(&result);
}

void PictureDraw(CInstance* self, CInstance* other) {
  QJStackFrame frame("PictureDraw");
  QJRValue off(0.0);
  Call(s_texFilter, self, other, {&off});
  Call(s_drawSelf, self, other);
}

// "texture: ready <0|1> object <0|1> format <n> size <w>x<h> cpu <none|pixels>"
void ReportPage() {
  // An empty texture table gives a null entry, which then takes the same "missing" path as an
  // entry without a texture.
  const TextureTableEntry* entry =
      g_QJTextures.empty() ? nullptr : GR_Texture_Get(g_QJTextures[0], false, false, true, false);
  Texture* texture = entry != nullptr ? entry->texture : nullptr;
  if (texture == nullptr) {
    std::printf("%stexture: missing\n", kPrefix);
    return;
  }
  bool png = false, qoi = false, gif = false, jpeg = false;
  const uint8_t* cpu = _GetCPUSideTextureData(texture, png, qoi, gif, jpeg);
  std::printf("%stexture: ready %d object %d format %d size %dx%d cpu %s\n", kPrefix,
              (texture->m_Flags & kTexFlag_Ready) != 0 ? 1 : 0, texture->HasGLObject() ? 1 : 0,
              int(texture->m_Format), texture->m_Width, texture->m_Height,
              cpu == nullptr ? "none" : "pixels");
}

int s_frame = 0;

void ProbeGui(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeGui");
  // The count goes up before the test: the first event makes it 1 and returns, the second makes it
  // 2 and reports. Any later event sees 3 or more, so the report cannot print twice.
  if (++s_frame != 2) return;
  IBitmap* bitmap = GR_Surface_Screenshot_Part(g_ApplicationSurface, 0, 0, kRoomSide, kRoomSide);
  if (bitmap == nullptr) {
    std::printf("%sno surface\n", kPrefix);
  } else {
    int stride = 0;
    const auto* base = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
    for (const NamedTexel& texel : kTexels) {
      uint32_t pixel = 0;
      // Surface pixels are taken as room pixels of four bytes. "centre" (31, 32) lies at (63, 64)
      // in the room, so its offset is 64 * stride + 252. Copying the bytes avoids an unaligned or
      // wrongly typed read.
      std::memcpy(&pixel,
                  base + size_t(kPictureY + texel.y) * size_t(stride) + size_t(kPictureX + texel.x) * 4, 4);
      // The four bytes print as one native integer, so on a little-endian machine the byte first
      // in memory is the last pair of digits.
      std::printf("%s%s %08x\n", kPrefix, texel.name, pixel);
    }
    bitmap->UnlockBits();
    delete bitmap;
  }
  ReportPage();
  // Flushed before the game is asked to end, so the report does not depend on how the process
  // exits.
  std::fflush(stdout);
  Call(s_gameEnd, self, other);
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kPictureDraw], PictureDraw),
                       CompiledEvent(kCodeNames[kProbeGui], ProbeGui));
// A new CodeIndex entry without a table entry stops the build here.
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
