// The ordered tables of module routines that start-up and shutdown run. A
// module that lands fills in its routine here; until then the entry is null
// and is skipped.
#include "Files/Base/Profiler.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/Code/Collector.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/VM.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Extension/ExtensionBinding.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/TextLayout.h"
#include "Files/Function/3D/ThreeDBuiltins.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/Function/Buffers/VertexBufferBuiltins.h"
#include "Files/Function/Camera/CameraBuiltins.h"
#include "Files/Function/Common/PlatformRegistration.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/Function/File/FileFunctions.h"
#include "Files/Function/File/FileSupport.h"
#include "Files/Function/Game/RoomGameBuiltins.h"
#include "Files/Function/Gamepad/GamepadBuiltins.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Function/Math/MathFunctions.h"
#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/Function/Multiplayer/RollbackBuiltins.h"
#include "Files/Function/Networking/NetworkBuiltins.h"
#include "Files/Function/Particle/ParticleBuiltins.h"
#include "Files/Function/Physics/PhysicsRegistration.h"
#include "Files/Function/Quja/PlatformServices.h"
#include "Files/Function/Resource/ResourceFunctions.h"
#include "Files/Function/Shaders/ShaderBuiltins.h"
#include "Files/Function/Shaders/VertexFormatBuiltins.h"
#include "Files/Function/Sound/SoundBuiltins.h"
#include "Files/Function/Time/TimeSourceBuiltins.h"
#include "Files/Function/Variables/BuiltInVariableRoutines.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Input/Gestures.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Motion/MotionGrid.h"
#include "Files/Object/ObjectTable.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Run/HighScore.h"
#include "Files/Run/JobManager.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Startup.h"
#include "Files/Script/Script.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/Step.h"
#include "Files/Surface/ApplicationSurface.h"
#include "Files/TextureLoad/TextureLoadManager.h"
#include "Files/Tileset/TilesetTable.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "Files/TimeSource/TimeSources.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableNames.h"
#include "Files/Vertex/VertexFormat.h"
#include "Files/Video/VideoPlayer.h"
#include "Files/Wallpaper/WallpaperBuiltins.h"
#include "Files/Wallpaper/WallpaperConfig.h"
#include "Files/Wallpaper/WallpaperLink.h"

namespace {
// The release-mode built-in turns start-up's debug mode.
void InitQujaFunctionsWithReleaseSwitch() {
  PlatformServices_Hooks().setDebugMode = SetDebugMode;
  InitQujaFunctions();
}

void FINALIZE_Room_Main() {
  Room_Free();
  Cursor_Subimage = 0;
}
}  // namespace

SBuiltinGroup g_BuiltinGroups[] = {
    {"Game..", {{"InitGameFunctions", InitGameFunctions}}},
    {"Math..", {{"InitMathFunctions", InitMathFunctions}}},
    {"Graphic..", {{"InitGraphicFunctions", InitGraphicFunctions}}},
    {"File..", {{"InitFileFunctions", InitFileFunctions}}},
    {"Resource..", {{"InitResourceFunctions", InitResourceFunctions}}},
    {"Interaction..", {{"InitInteractionFunctions", InitInteractionFunctions}}},
    {"3D..", {{"Init3DFunctions", Init3DFunctions}}},
    {"Particle..", {{"InitParticlesFunctions", InitParticlesFunctions}}},
    {"Misc..", {{"InitMiscFunctions", InitMiscFunctions}}},
    {"Time..", {{"InitTimeFunctions", InitTimeFunctions}}},
    {"DS..", {{"InitDataStructuresFunctions", InitDataStructuresFunctions}}},
    {"Sound..", {{"InitSoundFunctions", InitSoundFunctions}}},
    {"Physics..", {{"InitPhysicsFunctions", InitPhysicsFunctions}}},
    {"Gamepad..", {{"InitGamepadFunctions", InitGamepadFunctions}}},
    {"Buffers..",
     {{"InitBufferFunctions", InitBufferFunctions},
      {"InitBufferVertexFunctions", InitBufferVertexFunctions}}},
    {"Networking..", {{"InitNetworkingFunctions", InitNetworkingFunctions}}},
    {"Shaders..", {{"InitShaderFunctions", InitShaderFunctions}, {"InitVertexFormats", InitVertexFormats}}},
    {"Quja..",
     {{"InitQujaFunctions", InitQujaFunctionsWithReleaseSwitch},
      {"InitMetroFunctions", InitMetroFunctions},
      {"CLayerManager::InitLayerFunctions", CLayerManager::InitLayerFunctions}}},
    {"Multiplayer..",
     {{"Rollback::InitMultiplayerFunctions", Rollback::InitMultiplayerFunctions},
      {"Wallpaper::InitWallpaperFunctions", Wallpaper::InitWallpaperFunctions}}},
};
const int g_BuiltinGroupCount = sizeof g_BuiltinGroups / sizeof g_BuiltinGroups[0];

SStartupRoutine g_InitialiseBeforeLocale[] = {
    {"INITIALIZE_Support_File", INITIALIZE_Support_File},
    {"INITIALIZE_Graphics_Draw", nullptr},
    {"INITIALIZE_Code_Constant", nullptr},
    {nullptr, nullptr},
};

SStartupRoutine g_InitialiseAfterLocale[] = {
    {"INITIALIZE_Graphics_Window", INITIALIZE_Graphics_Window},
    {"INITIALIZE_Particle_Main", INITIALIZE_Particle_Main},
    {"INITIALIZE_Run_Global", INITIALIZE_Run_Global},
    {"INITIALIZE_Variable_BuiltIn", INITIALIZE_Variable_BuiltIn},
    {"InitBuiltInVariableRoutines", InitBuiltInVariableRoutines},
    {"INITIALIZE_Path", nullptr},
    {"INITIALIZE_Score", INITIALIZE_Score},
    {"INITIALIZE_Main", INITIALIZE_Main},
    {"CCameraManager::SetupKZLFunctions", InitCameraFunctions},
    {nullptr, nullptr},
};

SStartupRoutine g_Finalisers[] = {
    {"CleanGestures", CleanGestures},
    {"QuitQujaFunctions", QuitQujaFunctions},
    {"QuitNetworkingFunctions", QuitNetworkingFunctions},
    {"Wallpaper::Link_Reset", Wallpaper::Link_Reset},
    {"Wallpaper::Config_Reset", Wallpaper::Config_Reset},
    {"FINALIZE_Sequence_Main", FINALIZE_Sequence_Main},
    {"FINALIZE_Score", FINALIZE_Score},
    {"FINALIZE_Code_Constant", nullptr},
    // No later finaliser calls a built-in: they free tables, instances and
    // objects directly.
    {"FINALIZE_Code_Function", FINALIZE_Code_Function},
    {"FINALIZE_Code_Main", nullptr},
    {"FINALIZE_Code_Variable", FINALIZE_Code_Variable},
    {"FINALIZE_Motion_Grid", FINALIZE_Motion_Grid},
    {"FINALIZE_Room_Main", FINALIZE_Room_Main},
    {"FINALIZE_Instance_Class", FINALIZE_Instance_Class},
    {"FINALIZE_Run_Main", FINALIZE_Run_Main},
    {"FINALIZE_Object_Lists", FINALIZE_Object_Lists},
    {"FINALIZE_Object_Main", FINALIZE_Object_Main},
    {"FINALIZE_Object_Class", FINALIZE_Object_Class},
    {"FINALIZE_Particle_Main", FINALIZE_Particle_Main},
    {"FINALIZE_Sprite_Class", FINALIZE_Sprite_Class},
    {"FINALIZE_Sprite_Main", FINALIZE_Sprite_Main},
    {"FINALIZE_Support_File", FINALIZE_Support_File},
    {"FINALIZE_VertexFormats", FINALIZE_VertexFormats},
    {"FINALIZE_Graphics_Display", FINALIZE_Graphics_Display},
    {"FINALIZE_Tileset", FINALIZE_Tileset},
    {"FINALIZE_Graphics_Texture", FINALIZE_Graphics_Texture},
    // The shader records read from the game file (no device objects).
    {"Shader_Quit", Shader_Quit},
    {"FINALIZE_Script_Main", FINALIZE_Script_Main},
    {"FINALIZE_Variable_Main", FINALIZE_Variable_Main},
    {"FINALIZE_Font_Main", FINALIZE_Font_Main},
    {"FINALIZE_Graphics_Text", FINALIZE_Graphics_Text},
    {"FINALIZE_Function_File", FINALIZE_Function_File},
    {"FINALIZE_Timeline_Main", FINALIZE_Timeline_Main},
    {"FINALIZE_Time_Main", FINALIZE_Time_Main},
    {"FINALIZE_Runner_Form", FINALIZE_Runner_Form},
    {"CProfiler::Clean", [] { g_Profiler.Clean(); }},
    // A video still playing stops its decoding thread and frees its sound
    // queue while the audio library is still there.
    {"VideoPlayer_Reset", VideoPlayer_Reset},
    {"Audio_Quit", Audio_Quit},
    {"GR_D3D_End", GR_D3D_End},
    {"qjDestroyWindow", nullptr},
    {"VM::Quit", VM::Quit},
    // A group still open at exit holds its queued files and, for loads, a
    // reference on each buffer: both go before the buffers do.
    {"BufferAsync_Reset", BufferAsync_Reset},
    {"FreeAllBuffers", FreeAllBuffers},
    {"FreeAllObjects", FreeAllObjects},
    {"FreeAllDataStructures", FreeAllDataStructures},
    {"DoFullGC", DoFullGC},
    {"ResetGC", ResetGC},
    // The collector thread is joined rather than left running into static
    // destruction, where it would race the memory manager's teardown.
    {"EndGCThread", EndGCThread},
    // Last of the script world: a library's own teardown may still call back.
    {"FINALIZATION_Support_DLL", FINALIZATION_Support_DLL},
    // Workers are joined and queued jobs aborted rather than left running
    // through process exit.
    {"DestroyJobManager", DestroyJobManager},
    // Only once no worker can still be decoding a page from a request's bytes
    // or calling back into the manager.
    {"TextureLoadManager_Destroy", TextureLoadManager_Destroy},
    {nullptr, nullptr},
};
