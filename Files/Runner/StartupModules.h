#pragma once

// What start-up drives: the headers of the modules it starts, and the two
// hand-offs StartupServices.cpp defines.

#include <cstdint>
#include <string>

class IniFile;

// StartupServices.cpp: the job manager and ROM disk.
void RomDisk_Init();
void JobManager_CreateInitStart();
#include "Files/TextureLoad/TextureLoadManager.h"  // TextureLoadManager_CreateInit

// The variable tables and the global object.
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableHandOver.h"

// The CRC table (InitFastCRC).
#include "Files/Support/CRC32.h"

// Scripts, code chunks and game options.
#include "Files/Option/Option.h"
#include "Files/Script/CodeChunks.h"
#include "Files/Script/Script.h"

// Objects and timelines; each registers its chunk loader from its init.
#include "Files/Object/ObjectTable.h"
#include "Files/TimeLine/TimeLineTable.h"

// The room list (Room_Init, Room_LoadOrder, Room_Prepare ...).
#include "Files/Room/RoomList.h"

// The sprite table (Sprite_Init, Sprite_InitTextures ...).
#include "Files/Sprite/SpriteTable.h"

// The tileset table (Tileset_Init registers the BGND loader, Tileset_InitTextures).
#include "Files/Tileset/TilesetTable.h"

// The font table (Font_Init registers the FONT loader) and the SDF shaders.
#include "Files/Font/FontSDF.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/TextLayout.h"

// The audio front end (Audio_Init, Audio_EngineReportStatus ...).
#include "Files/Sound/Audio_Interface.h"

// The sequence table: Sequence_Prepare after the scripts, the finaliser.
#include "Files/Graphics/DesktopWindow.h"   // CreateDesktopWindow
#include "Files/Graphics/EmbeddedImages.h"  // SetupFallbackTexture
#include "Files/Particle/ParticleDraw.h"    // Part_CreateTextures
#include "Files/Sequence/SequenceLoad.h"
#include "Files/Sequence/SequenceManager.h"

