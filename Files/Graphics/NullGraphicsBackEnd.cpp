#include "Files/Graphics/NullGraphicsBackEnd.h"

#include "Files/Graphics/RenderStateManager.h"

bool NullGraphicsBackEnd::OpenWindow(void*, int width, int height, int) {
  g_DeviceWidth = width;
  g_DeviceHeight = height;
  return true;
}

void NullGraphicsBackEnd::Quit() { g_GraphicsInitialised = false; }

void NullGraphicsBackEnd::Flush() { g_States.Flush(); }

void NullGraphicsBackEnd::SetTexture(int stage, void* texture) { g_States.SetTexture(stage, texture); }

void NullGraphicsBackEnd::FreeTexture(void* texture) {
  g_States.ClearTexture(texture);
  // Records over file data are made without a device; free them all the same.
  Texture_DeleteRecord(static_cast<Texture*>(texture));
}
