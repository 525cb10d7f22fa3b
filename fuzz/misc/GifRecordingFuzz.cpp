// gif_open, gif_add_surface and gif_save_buffer with surfaces of any size
// and format, GIFs of any size and frames at any offset, quantised or not.
// The back end keeps textures on the CPU and aborts when a read-back reaches
// outside its texture; script errors ("Gif too small") are expected answers.
//
// Input: surface width, height and format byte, GIF width and height, then
// frames of (offset x, offset y, quantise byte) until the input ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Misc/GifRecording.h"
#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Surface/Surface.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "fuzz/surface/CpuSurfaceBackEnd.h"

namespace {

// Surfaces read back with a pattern, so frames have colours to quantise.
class PatternBackEnd : public CpuSurfaceBackEnd {
 public:
  uint8_t* Surface_GrabRect(Texture* texture, int x, int y, int w, int h) override {
    uint8_t* pixels = CpuSurfaceBackEnd::Surface_GrabRect(texture, x, y, w, h);
    for (size_t i = 0; i < size_t(w) * size_t(h) * 4; ++i) pixels[i] = uint8_t(i * 37 + i / 5);
    return pixels;
  }
};

PatternBackEnd g_backEnd;

bool Start() {
  Graphics_SetBackEnd(&g_backEnd);
  g_GraphicsInitialised = true;
  InitMiscFunctions();
  std::atexit([] { GR_Surface_FreeAll(); });
  return true;
}

// Small sides keep a run fast: quantising costs the frame's size.
int Side(Input& input, int limit) { return int(input.Byte()) % limit - 2; }

double Call(const char* name, std::vector<double> numbers) {
  const int index = Function_FindBuiltin(name);
  if (index < 0) std::abort();
  std::vector<QJRValue> arguments(numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) RValue_SetReal(&arguments[i], numbers[i]);
  QJRValue result;
  try {
    the_functions[index].f_routine(result, nullptr, nullptr, int(arguments.size()), arguments.data());
  } catch (const QJKZLException&) {
    return -1;
  }
  return result.val;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = Start();
  if (!started) return 0;
  Input input(data, size);
  const int sw = Side(input, 100) + 3, sh = Side(input, 100) + 3;
  const eTextureFormat format = input.Byte() % 4 == 0 ? eTextureFormat_RGBA32F : eTextureFormat_RGBA8;
  const int surface = GR_Surface_Create(sw, sh, -1, format);
  const int gif = int(Call("gif_open", {double(Side(input, 120)), double(Side(input, 120))}));
  for (int frame = 0; frame < 4 && gif >= 0; ++frame) {
    const double x = Side(input, 200) - 50, y = Side(input, 200) - 50;
    Call("gif_add_surface", {double(gif), double(surface), 4, x, y, double(input.Byte() % 2)});
  }
  if (gif >= 0) {
    const int buffer = int(Call("gif_save_buffer", {double(gif)}));
    if (buffer >= 0) FreeIBuffer(buffer);
  }
  if (surface >= 0) GR_Surface_Free(surface, true);
  return 0;
}
