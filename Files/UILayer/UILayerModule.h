// The UI layer module's installation into the loader, the room drawing and
// the room start, and its removal.
#pragma once

void UILayers_Init();
// Everything loaded dropped and the installed entries removed.
void UILayers_Reset();
