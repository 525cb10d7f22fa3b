// Directories, the frame rate and the clock, the event being run, graphics
// and audio handles, and the frame values that ignore the instance.
#include <cstdint>
#include <ctime>
#include <string>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/Base/GameTimer.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/EventData.h"
#include "Files/Code/RefTypes.h"
#include "Files/Font/Font.h"
#include "Files/Function/File/FileSupport.h"
#include "Files/Function/Variables/BuiltInVariableTable.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/WorkingDirectory.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Sound/AudioStructs.h"
#include "Files/Step/Step.h"
#include "Files/Support/DateTime.h"
#include "Files/Support/Support_Various.h"
#include "Files/Variable/BuiltInVariableValues.h"
#include "Platform/Timing.h"

namespace {

// A directory text gains a trailing "/" unless it ends in a separator. An
// empty text stays empty: a lone "/" would turn every name made from it
// into a path from the file system's root.
bool DirectoryWithTrailingSlash(RValue* value, std::string directory) {
  if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') directory += '/';
  return BuiltInText(value, directory.c_str());
}

bool GV_WorkingDirectory(CInstance*, int, RValue* value) {
  return DirectoryWithTrailingSlash(value, g_pWorkingDirectory);
}

bool GV_GameSaveId(CInstance*, int, RValue* value) {
  return DirectoryWithTrailingSlash(value, LoadSave::SavePrePend());
}

bool GV_ProgramDirectory(CInstance*, int, RValue* value) {
  char* folder = ExtractFilePath(LoadSave::GetExeName().c_str(), true);
  std::string directory = folder != nullptr ? folder : "";
  MemoryManager::Free(folder);
  return DirectoryWithTrailingSlash(value, directory);
}

// The temporary and cache folders as kept (they end in '/'); undefined when
// there is none.
bool FolderOrUndefined(RValue* value, const char* folder) {
  return folder != nullptr ? BuiltInText(value, folder) : BuiltInUndefined(value);
}
bool GV_TempDirectory(CInstance*, int, RValue* value) { return FolderOrUndefined(value, File_TempDir()); }
bool GV_CacheDirectory(CInstance*, int, RValue* value) { return FolderOrUndefined(value, File_CacheDir()); }

bool GV_Fps(CInstance*, int, RValue* value) { return BuiltInReal(value, Fps); }
// The last frame's rate from its measured duration.
bool GV_FpsReal(CInstance*, int, RValue* value) { return BuiltInReal(value, double(g_curRoomFPS)); }

// Whole milliseconds of the runner's clock.
bool GV_CurrentTime(CInstance*, int, RValue* value) {
  return BuiltInReal(value, double(Timing_Time() / 1000));
}

template <int tm::*field, int offset>
bool GV_CurrentField(CInstance*, int, RValue* value) {
  const tm now = CurrentTimeToTM();
  return BuiltInReal(value, now.*field + offset);
}

bool GV_EventType(CInstance*, int, RValue* value) { return BuiltInReal(value, Current_Event_Type); }
bool GV_EventNumber(CInstance*, int, RValue* value) { return BuiltInReal(value, Current_Event_Number); }
bool GV_EventObject(CInstance*, int, RValue* value) {
  return BuiltInRef(value, REFTYPE_OBJECT, Current_Object);
}
bool GV_EventAction(CInstance*, int, RValue* value) { return BuiltInReal(value, Current_Action_Index); }

bool GV_ApplicationSurface(CInstance*, int, RValue* value) {
  return BuiltInRef(value, REFTYPE_SURFACE, g_ApplicationSurface);
}

bool GV_AsyncLoad(CInstance*, int, RValue* value) {
  return BuiltInRef(value, REFTYPE_DS_MAP, g_HTTP_AsyncLoad);
}
// No event fills an event data map yet.
// The gesture event's map while one runs; -1 otherwise.
bool GV_EventData(CInstance*, int, RValue* value) { return BuiltInRef(value, REFTYPE_DS_MAP, g_EventData); }
bool GV_DeltaTime(CInstance*, int, RValue* value) { return BuiltInReal(value, double(g_KZL_DeltaTime)); }
bool GV_WebglEnabled(CInstance*, int, RValue* value) { return BuiltInReal(value, 1.0); }
bool GV_DisplayAa(CInstance*, int, RValue* value) { return BuiltInReal(value, Graphics::m_MultisampleAvail); }
// Undefined with audio off: there is no main bus struct then.
bool GV_AudioBusMain(CInstance*, int, RValue* value) {
  AudioBusStruct* bus = AudioBusStructManager::GetMainBusStruct();
  if (bus == nullptr) return BuiltInUndefined(value);
  FREE_RValue(value);
  RValue_SetObject(value, bus);
  return true;
}

// The glyph cache's starting texture edge, an int64 as scripts read it.
bool GV_FontTexturePageSize(CInstance*, int, RValue* value) {
  FREE_RValue(value);
  RValue_SetInt64(value, g_nFontTextureSize);
  return true;
}
bool SV_FontTexturePageSize(CInstance*, int, RValue* value) {
  g_nFontTextureSize = QJGetInt32(value, 0);
  return true;
}

const BuiltInVariableRoutines kSystemVariables[] = {
    {"game_save_id", GV_GameSaveId, nullptr},
    {"working_directory", GV_WorkingDirectory, nullptr},
    {"temp_directory", GV_TempDirectory, nullptr},
    {"cache_directory", GV_CacheDirectory, nullptr},
    {"program_directory", GV_ProgramDirectory, nullptr},
    {"fps", GV_Fps, nullptr},
    {"fps_real", GV_FpsReal, nullptr},
    {"current_time", GV_CurrentTime, nullptr},
    {"current_year", GV_CurrentField<&tm::tm_year, 1900>, nullptr},
    {"current_month", GV_CurrentField<&tm::tm_mon, 1>, nullptr},
    {"current_day", GV_CurrentField<&tm::tm_mday, 0>, nullptr},
    {"current_weekday", GV_CurrentField<&tm::tm_wday, 0>, nullptr},
    {"current_hour", GV_CurrentField<&tm::tm_hour, 0>, nullptr},
    {"current_minute", GV_CurrentField<&tm::tm_min, 0>, nullptr},
    {"current_second", GV_CurrentField<&tm::tm_sec, 0>, nullptr},
    {"event_type", GV_EventType, nullptr},
    {"event_number", GV_EventNumber, nullptr},
    {"event_object", GV_EventObject, nullptr},
    {"event_action", GV_EventAction, nullptr},
    {"application_surface", GV_ApplicationSurface, nullptr},
    {"font_texture_page_size", GV_FontTexturePageSize, SV_FontTexturePageSize},
    {"audio_bus_main", GV_AudioBusMain, nullptr},
    {"async_load", GV_AsyncLoad, nullptr},
    {"event_data", GV_EventData, nullptr},
    {"delta_time", GV_DeltaTime, nullptr},
    {"webgl_enabled", GV_WebglEnabled, nullptr},
    {"display_aa", GV_DisplayAa, nullptr},
};

}  // namespace

bool SystemVariables_Install() { return BuiltInVariableTable_Install(kSystemVariables); }
