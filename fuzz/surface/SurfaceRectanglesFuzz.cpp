// Script rectangles through GR_Surface_Screenshot_Part, surface_copy_part,
// screen_save_part and surface_getpixel, and window positions through
// GR_Window_Views_Convert with ports of any size and display scales that are
// not numbers. The back end keeps textures on the CPU and aborts when a
// read-back reaches outside its texture or a copy is empty; script errors are expected
// answers.
//
// Input: a byte choosing the call, then its numbers (8 bytes each).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Camera/WindowViews.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Game/RoomGameBuiltins.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Instance/Room.h"
#include "Files/RoomDraw/WindowViewConvert.h"
#include "Files/Surface/Surface.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "fuzz/surface/CpuSurfaceBackEnd.h"

namespace {

class CheckingBackEnd : public CpuSurfaceBackEnd {
 public:
  // A copy draws the source as a texture, so its rectangle may reach outside;
  // it is never empty.
  void SurfaceCopy(Texture* destination, int, int, Texture* source, int, int, int w, int h) override {
    if (destination == nullptr || source == nullptr || w <= 0 || h <= 0) std::abort();
  }
  bool SaveRenderTarget() override { return true; }
  bool SetRenderTarget(int, Texture* colour, Texture*) override { return colour != nullptr; }
  bool RestoreRenderTarget() override { return true; }
};

CheckingBackEnd g_backEnd;
int g_surface = -1;
CRoom g_room;

bool Start() {
  Graphics_SetBackEnd(&g_backEnd);
  g_GraphicsInitialised = true;
  InitGraphicFunctions();
  g_surface = GR_Surface_Create(16, 8, -1, eTextureFormat_RGBA8);
  std::atexit([] { GR_Surface_FreeAll(); });
  return true;
}

// Reads a number as an int for the engine calls (NaN and huge values held).
int Int(Input& input) {
  const double value = input.Number();
  return value == value && value > -1e6 && value < 1e6 ? int(value) : 0;
}

void Call(const char* name, std::vector<QJRValue> arguments) {
  const int index = Function_FindBuiltin(name);
  if (index < 0) std::abort();
  QJRValue result;
  try {
    the_functions[index].f_routine(result, nullptr, nullptr, int(arguments.size()), arguments.data());
  } catch (const QJKZLException&) {
  }
}

QJRValue Real(double value) {
  QJRValue v;
  RValue_SetReal(&v, value);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = Start();
  if (!started) return 0;
  Input input(data, size);
  switch (input.Byte() % 5) {
    case 0: {
      const int x = Int(input), y = Int(input), w = Int(input), h = Int(input);
      delete GR_Surface_Screenshot_Part(g_surface, x, y, w, h);
      break;
    }
    case 1: {
      std::vector<QJRValue> args = {Real(g_surface), Real(input.Number()), Real(input.Number()),
                                    Real(g_surface)};
      for (int i = 0; i < 4; ++i) args.push_back(Real(input.Number()));
      Call("surface_copy_part", args);
      break;
    }
    case 2:
      Call("surface_getpixel", {Real(g_surface), Real(input.Number()), Real(input.Number())});
      break;
    case 3: {
      QJRValue name;
      QJCreateString(&name, "");
      Call("screen_save_part",
           {name, Real(input.Number()), Real(input.Number()), Real(input.Number()), Real(input.Number())});
      break;
    }
    default: {
      WindowViews_Reset();
      const float port[4] = {float(input.Number()), float(input.Number()), float(input.Number()),
                             float(input.Number())};
      GR_Window_View_Define(0, port[0], port[1], port[2], port[3], 0, 0, 16, 16, 0, -1, -1);
      g_room.m_Views[0].visible = true;
      g_room.m_width = Int(input);
      Run_Room = input.Byte() % 2 == 0 ? &g_room : nullptr;
      g_ClientWidth = Int(input);
      g_ClientHeight = Int(input);
      g_ApplicationWidth = Int(input);
      g_DisplayScaleX = g_DisplayScaleY = float(input.Number());
      int rx = 0, ry = 0;
      GR_Window_Views_Convert(Int(input), Int(input), rx, ry);
      Run_Room = nullptr;
      break;
    }
  }
  return 0;
}
