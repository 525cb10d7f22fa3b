// obj_cutscene_load, the cutscene's loader: it opens the video in the room
// that asked for it and, once the video runs, moves to the cutscene room (5
// steps later) and leaves (7 steps later; it is persistent, so it outlives
// the room change). A video that cannot play, or ends before the cutscene
// room has a player, ends the cutscene here, so the end action still runs.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/SoundDirector.h"

using namespace game_code;

namespace {

constexpr char kBootIntroPath[] = "videos/boot_intro.mp4";
constexpr double kBootIntroVolume = 0.3;
constexpr double kLoadRoomDelay = 5;
constexpr double kLoadLeaveDelay = 7;
constexpr double kVideoClosed = 0;

QJBuiltin s_loadVideoOpen("video_open");
QJBuiltin s_loadVideoVolume("video_set_volume");
QJBuiltin s_loadVideoStatus("video_get_status");
QJBuiltin s_loadRoomGoto("room_goto");
QJBuiltin s_loadDestroy("instance_destroy");
QJBuiltin s_loadMapFind("ds_map_find_value");
QJBuiltin s_loadAssetGetIndex("asset_get_index");
QJBuiltinVariable s_loadAsyncLoad("async_load");

QJMemberName s_loadFile("cutscene_file");
QJMemberName s_loadGain("som_cutscene_gain_global");
QJMemberName s_loadAlarm("alarm");

std::string LoadAsyncType(CInstance* self, CInstance* other) {
  QJRValue map = s_loadAsyncLoad.Get(self), key("type");
  return Text(self, other, Call(s_loadMapFind, self, other, {&map, &key}));
}

void SetLoadAlarm(CInstance* self, int n, double steps) {
  QJRValue delay(steps);
  Variable_SetValue_Direct(AsObject(self), s_loadAlarm.Id(), n, &delay);
}

// Whether a cutscene player is there to receive the video's end.
bool LoadPlayerExists(CInstance* self, CInstance* other) {
  QJRValue name("obj_cutscene_play");
  const QJRValue player = Call(s_loadAssetGetIndex, self, other, {&name});
  return DjInstanceExists(self, other, player);
}

}  // namespace

void kzl_Object_obj_cutscene_load_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cutscene_load_Create_0", 1);
  QJRValue file = Global(s_loadFile);
  Call(s_loadVideoOpen, self, other, {&file});
  const double gain = Global(s_loadGain).asReal();
  QJRValue volume(Text(self, other, file) == kBootIntroPath ? gain * kBootIntroVolume : gain);
  Call(s_loadVideoVolume, self, other, {&volume});
}

void kzl_Object_obj_cutscene_load_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cutscene_load_Alarm_0", 1);
  QJRValue room(static_cast<double>(kCutsceneRoom));
  Call(s_loadRoomGoto, self, other, {&room});
}

void kzl_Object_obj_cutscene_load_Alarm_1(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cutscene_load_Alarm_1", 1);
  Call(s_loadDestroy, self, other);
}

// The video's start arms the alarms. Its end, while the player is not there
// yet and no other video has been opened since, ends the cutscene.
void kzl_Object_obj_cutscene_load_Other_70(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_cutscene_load_Other_70", 1);
  const std::string type = LoadAsyncType(self, other);
  if (type == "video_start") {
    SetLoadAlarm(self, 0, kLoadRoomDelay);
    SetLoadAlarm(self, 1, kLoadLeaveDelay);
    return;
  }
  if (type != "video_end" || LoadPlayerExists(self, other)) return;
  if (!Equal(Call(s_loadVideoStatus, self, other), QJRValue(kVideoClosed))) return;
  frame.Line(2);
  CutsceneEnd(self, other);
}
