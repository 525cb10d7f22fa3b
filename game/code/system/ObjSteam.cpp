// obj_steam, the store platform's pump. The client's functions are the
// runner's extension stubs (answering 0 and doing nothing), so steam_api
// stays false; a real client would take their place here.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr int kClientQueries = 3;

QJBuiltin s_steamClientCall("extension_stubfunc_real");
QJBuiltin s_steamMapFind("ds_map_find_value");
QJBuiltin s_steamString("string");
QJBuiltinVariable s_steamAsyncLoad("async_load");

QJMemberName s_steamApi("steam_api");

bool ClientCall(CInstance* self, CInstance* other) { return Call(s_steamClientCall, self, other).asBool(); }

}  // namespace

// Step: the client counts as present once its three queries all answer true;
// while it is, it is pumped once a step.
void kzl_Object_obj_steam_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_steam_Step_0", 1);
  // Every query is asked, each step.
  bool answered = true;
  for (int i = 0; i < kClientQueries; ++i) answered = ClientCall(self, other) && answered;
  if (answered) SetGlobal(s_steamApi, QJRValue(true));
  if (Global(s_steamApi).asBool()) ClientCall(self, other);
}

// Game End: the client's closing call.
void kzl_Object_obj_steam_Other_3(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_steam_Other_3", 1);
  ClientCall(self, other);
}

// The store platform's asynchronous event, logged.
void kzl_Object_obj_steam_Other_69(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_steam_Other_69", 1);
  QJRValue map = s_steamAsyncLoad.Get(self);
  QJRValue format("Steam - id: {0}, result: {1}, type: {2}");
  QJRValue idKey("id"), resultKey("result"), typeKey("event_type");
  QJRValue id = Call(s_steamMapFind, self, other, {&map, &idKey});
  QJRValue answer = Call(s_steamMapFind, self, other, {&map, &resultKey});
  QJRValue type = Call(s_steamMapFind, self, other, {&map, &typeKey});
  DebugLine(self, other, Text(self, other, Call(s_steamString, self, other, {&format, &id, &answer, &type})));
}
