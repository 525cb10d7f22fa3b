// draw_flush and draw_texture_flush: the pending vertex batch submitted, and
// for the second every texture's device objects dropped (surfaces kept) so
// they are made again on next use.
#include "Files/Base/DebugCollectors.h"
#include "Files/Function/3D/ThreeDHandlers.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TextureTable.h"

void F_Quja_DrawFlush(RValue& result, CInstance*, CInstance*, int, RValue*) {
  Graphics::Flush();
  SetRealResult(result, 0);
}

void F_Quja_DrawTextureFlush(RValue& result, CInstance*, CInstance*, int, RValue*) {
  Graphics::Flush();
  TextureFlush(false);
  if (g_DebugBuild == 0) Debug_AddTag(kDebugTagGraphics, "Flushed all textures");
  SetRealResult(result, 0);
}
