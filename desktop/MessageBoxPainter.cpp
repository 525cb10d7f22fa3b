/*
 * Connects the message box to the real game window. Installing stores the view and hands over a
 * painter and four plain functions. A frame then begins by draining input events and opening a
 * render pass with a pixel-sized view, the box draws through the painter, and the pass is ended.
 * The functions carry no context argument, so they share the view through a file-level pointer
 * that must be set before any of them runs.
 */
#include "desktop/MessageBoxPainter.h"

#include <SDL2/SDL.h>

#include "Files/Font/TextLayout.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/IO/SDLInputSource.h"
#include "desktop/GLView.h"
#include "desktop/InWindowMessage.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kEventBatch = 64;

class RunnerPainter final : public IMessageBoxPainter {
 public:
  void Fill(const BoxRect& rect, int red, int green, int blue) override {
    GR_Draw_Set_Color4(red, green, blue, 1.0f);
    // The rectangle call takes two corners, so width and height are added to the origin; the
    // stretched texture call below takes a size instead.
    QJKZL_draw_rectangle(float(rect.x), float(rect.y), float(rect.x + rect.width),
                         float(rect.y + rect.height), false);
  }
  void Outline(const BoxRect& rect) override {
    GR_Draw_Set_Color4(0, 0, 0, 1.0f);
    QJKZL_draw_rectangle(float(rect.x), float(rect.y), float(rect.x + rect.width),
                         float(rect.y + rect.height), true);
  }
  void Stretch(int64_t texture, const BoxRect& rect) override {
    GR_Texture_Draw_Stretched(int(texture), float(rect.x), float(rect.y), float(rect.width),
                              float(rect.height), kWhite, 1.0f);
  }
  int TextWidth(const std::string& text, int separation, int width) override {
    return GR_Text_Width(text.c_str(), separation, width);
  }
  void Text(int x, int y, const std::string& text, int separation, int width) override {
    GR_Draw_Set_Color4(0, 0, 0, 1.0f);
    GR_Text_Draw(float(x), float(y), text.c_str(), separation, width);
  }
};

ShellGLView* s_view = nullptr;

// Only the input events: the window's own (a close, a resize) wait in SDL's
// queue for the shell once the box is gone.
void TakeInputEvents(uint32_t first, uint32_t last) {
  SDL_Event events[kEventBatch];
  int count = 0;
  // Repeats until the queue holds no event in the range, so more than one batch in a frame is
  // still taken whole.
  while ((count = SDL_PeepEvents(events, kEventBatch, SDL_GETEVENT, first, last)) > 0)
    for (int i = 0; i < count; ++i) SDLInputSource_Main().Take(events[i]);
}

void RenderSize(int* width, int* height) { s_view->ContentSize(*width, *height); }

void BeginFrame() {
  // SDL_PeepEvents does not gather events itself; without this pump the queue would get no new
  // input while the box is up.
  SDL_PumpEvents();
  TakeInputEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  // A separate range, because the joystick and controller events numbered between the mouse and
  // finger ones are left in the queue.
  TakeInputEvents(SDL_FINGERDOWN, SDL_FINGERMOTION);
  s_view->BeginRender(false);
  int width = 0, height = 0;
  RenderSize(&width, &height);
  // The box is laid out in window pixels, whatever view the game drew last.
  GR_D3D_Set_View_Port(0, 0, width, height);
  GR_D3D_Set_View_Area(0, 0, float(width), float(height), 0);
}

void EndFrame() {
  int width = 0, height = 0;
  RenderSize(&width, &height);
  s_view->EndRender(width, height, true, true);
}

// The cast drops fractions of a millisecond: 0.0155 seconds sleeps 15 ms.
void Sleep(double seconds) { SDL_Delay(uint32_t(seconds * 1000)); }

}  // namespace

void MessageBox_InstallWindowFrame(ShellGLView* view) {
  // Static because the installed frame keeps only a pointer to the painter, which must outlive
  // this call.
  static RunnerPainter painter;
  s_view = view;
  MessageBoxFrame frame;
  frame.painter = &painter;
  frame.beginFrame = BeginFrame;
  frame.endFrame = EndFrame;
  frame.sleep = Sleep;
  frame.renderSize = RenderSize;
  Message_InstallFrame(frame);
}
